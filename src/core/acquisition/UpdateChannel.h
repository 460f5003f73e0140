#pragma once

#include <memory>
#include <string>

namespace trendmill {

// How one request of an update ended.
enum class FetchStatus {
    Ok,
    Failed, // any failure but a cancel: reads as an empty answer
    Closed, // the connection was closed by a cancel
};

struct Fetched {
    FetchStatus status = FetchStatus::Failed;
    std::string body;

    bool closed() const { return status == FetchStatus::Closed; }
    // The answer as the update reads it: a failed request gives an empty one.
    std::string text() const { return status == FetchStatus::Ok ? body : std::string(); }
};

// The progress bar of the server communication dialog, set from the update's
// threads without waiting for the window.
class UpdateProgress {
  public:
    virtual ~UpdateProgress() = default;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgress(int position) = 0;
    virtual void stepProgress() = 0;
};

// The requests of one thread of an update: the steps that make a new HTTP
// client replace the current one, and every GET goes to the current one.
class RequestChannel {
  public:
    virtual ~RequestChannel() = default;
    // A new client (proxy settings applied afresh): `byteProgress` shows the
    // bytes received on the progress bar.
    virtual void newClient(bool byteProgress, bool followRedirects) = 0;
    virtual Fetched get(const std::string& url) = 0;
};

// Makes the channels of the history workers, one each.
class ChannelFactory {
  public:
    virtual ~ChannelFactory() = default;
    virtual std::unique_ptr<RequestChannel> openChannel() = 0;
    // From any thread: every request in progress on a channel of this factory
    // ends as cancelled, and so does every later one.
    virtual void cancelAll() = 0;
};

} // namespace trendmill
