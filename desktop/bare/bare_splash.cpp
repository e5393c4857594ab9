// The least a headless launch can do: SDL video on the offscreen driver, a
// hidden window and a software renderer drawing into a 640 x 1136 target,
// one picture decoded, uploaded and drawn, then everything closed again.
// The launch benchmark runs it next to `lumbrava --headless --frames 1`.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_splash PICTURE\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 1136,
                                          SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Texture* target =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 640, 1136) : nullptr;
    SDL_Surface* picture = IMG_Load(argv[1]);
    int status = 1;
    if (target && picture) {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_Rect dst{(640 - picture->w) / 2, (1136 - picture->h) / 2, picture->w, picture->h};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SDL_DestroyTexture(texture);
        status = 0;
    }
    if (picture) SDL_FreeSurface(picture);
    if (target) SDL_DestroyTexture(target);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return status;
}
