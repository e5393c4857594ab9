/*
 * Turns screen callbacks into text lines such as "play:endGame" in one shared log, so the order of
 * calls across screens can be read from a single list. ScreenReceivers owns the receivers and
 * shares the log with them. Callbacks can reach them through the registry only after registerAll,
 * and the destructor takes them out again.
 */
#pragma once
// Stand-in screens for the host-callback tests: each records what reached it
// and whether it ran on the thread that made it.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostCallbacks.h"

namespace platform_test {

struct ReceiverLog {
    std::vector<std::string> lines;
    // Taken when the log is built, so build the set on the thread the callbacks are expected on.
    std::thread::id engineThread = std::this_thread::get_id();
    int offThread = 0;
    void add(std::string line) {
        if (std::this_thread::get_id() != engineThread) ++offThread;
        lines.push_back(std::move(line));
    }
};

class RecordingQuit : public host_callbacks::QuitAnswerReceiver {
public:
    RecordingQuit(std::string name, std::shared_ptr<ReceiverLog> log) : name_(std::move(name)), log_(std::move(log)) {}
    void endGame() override { log_->add(name_ + ":endGame"); }
    void endGameCannel() override { log_->add(name_ + ":endGameCannel"); }

protected:
    std::string name_;
    std::shared_ptr<ReceiverLog> log_;
};

class RecordingPlay : public host_callbacks::PlaySceneReceiver {
public:
    RecordingPlay(std::string name, std::shared_ptr<ReceiverLog> log) : name_(std::move(name)), log_(std::move(log)) {}
    void endGame() override { log_->add(name_ + ":endGame"); }
    void endGameCannel() override { log_->add(name_ + ":endGameCannel"); }
    // The value becomes part of the line: 3 on the play screen gives "play:reward(3)".
    void rewardAdCallback(int value) override { log_->add(name_ + ":reward(" + std::to_string(value) + ")"); }
    void intoStage() override { log_->add(name_ + ":intoStage"); }

private:
    std::string name_;
    std::shared_ptr<ReceiverLog> log_;
};

// The three screens; unregistered again when the set goes.
class ScreenReceivers {
public:
    ScreenReceivers() = default;
    // The body runs before the members are destroyed, so the registry drops the addresses while
    // the receivers still exist.
    ~ScreenReceivers() {
        host_callbacks::unregisterScreen(host_callbacks::kTitleScreen, &title);
        host_callbacks::unregisterScreen(host_callbacks::kStageSelectScreen, &stageSelect);
        host_callbacks::unregisterScreen(host_callbacks::kPlayScreen, &play);
    }
    void registerAll() {
        host_callbacks::registerScreen(host_callbacks::kTitleScreen, &title);
        host_callbacks::registerScreen(host_callbacks::kStageSelectScreen, &stageSelect);
        host_callbacks::registerScreen(host_callbacks::kPlayScreen, &play);
    }
    const std::vector<std::string>& log() const { return log_->lines; }
    std::shared_ptr<ReceiverLog> shared() const { return log_; }
    int offThread() const { return log_->offThread; }

private:
    // Must stay declared above the receivers: members are initialised in declaration order, and
    // each receiver copies this pointer.
    std::shared_ptr<ReceiverLog> log_ = std::make_shared<ReceiverLog>();

public:
    RecordingQuit title{"title", log_};
    RecordingQuit stageSelect{"stageSelect", log_};
    RecordingPlay play{"play", log_};
};

}  // namespace platform_test
