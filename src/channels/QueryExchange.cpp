/*
 * Turns received query text into log fields and a reply; a frame whose MSH-9 is QRY^Q01 is
 * answered by echoing it without its frame.
 */
#include "channels/QueryExchange.h"

#include "channels/Hl7Text.h"

namespace quillory {

std::string logRequestText(std::string_view text) {
    std::string request;
    request.reserve(text.size() + 8);
    request.append(text);
    request.append(8, ' ');
    return request;
}

std::string invalidRequestLogText(std::string_view text) {
    if (text.size() <= kMaxLoggedInvalidBytes)
        return logRequestText(text);
    std::string request(text.substr(0, kMaxLoggedInvalidBytes));
    request.append(" [").append(std::to_string(text.size())).append(" bytes received]");
    return request;
}

FrameAnswer answerFrame(std::string_view received) {
    FrameAnswer answer;
    std::string request = stripFrame(received);
    StringList header;
    // header[8] is the ninth field; a shorter header or another type leaves the default answer,
    // with no reply.
    if (!splitHeaderFields(request, header) || header.size() < 9 || header[8] != kQueryType)
        return answer;
    answer.isQuery = true;
    answer.logResult = replyResultText(request);
    answer.reply = std::move(request);
    return answer;
}

} // namespace quillory
