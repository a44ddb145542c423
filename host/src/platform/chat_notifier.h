#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zephro::platform {

// One chat notification: the sender, the message, the sender's avatar and the room it opens.
struct ChatToast {
    std::string title;
    std::string body;
    std::optional<std::filesystem::path> image;
    std::string channelId;
};

// Shows chat notifications with the system's notification service and reports clicks.
class ChatNotifier {
public:
    // Runs on the event loop's thread with the clicked notification's room id.
    using ClickHandler = std::function<void(const std::string& channelId)>;

    virtual ~ChatNotifier() = default;

    // Shows the notification with the instant-message sound. Call on the event loop's thread;
    // failures are silent.
    virtual void show(const ChatToast& toast) = 0;
};

std::unique_ptr<ChatNotifier> makeChatNotifier(ChatNotifier::ClickHandler onClicked);

}  // namespace zephro::platform
