/*
 * Appends JSON objects to a text file, one per line, and reports a run of failed writes with a
 * single error log. The failure flag carries over between Append calls until one succeeds.
 */
#include "platform/JsonLinesFile.h"

#include <system_error>
#include <utility>

#include "engine/core/Device.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace platform {

JsonLinesFile::JsonLinesFile(std::string owner, std::string defaultName, std::filesystem::path file)
    : owner_(std::move(owner)), defaultName_(std::move(defaultName)), file_(std::move(file)) {}

std::filesystem::path JsonLinesFile::Path() const {
    return file_.empty() ? engine::Device::PersistentDataPath() / defaultName_ : file_;
}

std::string JsonLinesFile::Append(const nlohmann::ordered_json& line) {
    // Indent -1 keeps the dump on one line, which the format depends on; the replace handler stops
    // broken UTF-8 from throwing.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::filesystem::path path = Path();
    std::error_code ec;
    // ec only keeps this from throwing; the append's own result decides success.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!engine::AppendToRegularFile(path, text + '\n', error)) {
        if (!writeFailed_) engine::Log::Errorf("{}: cannot append to '{}' ({}); events are lost until it can.", owner_, path.string(), error);
        writeFailed_ = true;
        return {};
    }
    writeFailed_ = false;
    ++written_;
    return text;
}

}  // namespace platform
