// The least a window showing a still picture can do: a window of the game's
// size, the renderer the game's window gets, and one picture copied over the
// whole window and presented 60 times a second, each frame on its own
// deadline, for SECONDS seconds. The idle-window benchmark measures the
// program against it.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_present PICTURE SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    // The game's window: the design aspect, as tall as fits.
    int w = 360, h = 640;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
        h = std::min(1136, int(float(usable.h) * 0.9f));
        w = h * 640 / 1136;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Surface* picture = IMG_Load(argv[1]);
    SDL_Texture* texture = renderer && picture ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    int status = 1;
    if (texture) {
        using Clock = std::chrono::steady_clock;
        const auto tick = std::chrono::nanoseconds(1000000000 / 60);
        const auto start = Clock::now();
        auto due = start;
        bool quit = false;
        while (!quit && Clock::now() - start < std::chrono::duration<double>(seconds)) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (e.type == SDL_QUIT) quit = true;
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            due += tick;
            std::this_thread::sleep_until(due);
        }
        status = 0;
    }
    if (texture) SDL_DestroyTexture(texture);
    if (picture) SDL_FreeSurface(picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return status;
}
