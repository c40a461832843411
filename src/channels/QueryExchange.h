#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the query channels decide from a received frame, apart from any socket or port.
namespace quillory {

inline constexpr std::string_view kQueryType = "QRY^Q01";
inline constexpr std::string_view kInvalidRequest = "Invalid HL7 Request!";
// Received text beyond this without a complete frame is dropped: no real query comes near it.
inline constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
// A TCP query frame, from the first byte received to its end marker, is at most this long; a
// longer one is an invalid request. A QRY^Q01 is well under 1 KiB, and an answered query is logged
// in full, so anyone who reaches the port could otherwise fill the log's disk with padded queries.
inline constexpr std::size_t kMaxTcpFrameBytes = 64 * 1024;

// An invalid request is logged with at most this much of its text: anyone who reaches a channel
// can send garbage, and it must not fill the disk through the log's memo file. A query fits.
inline constexpr std::size_t kMaxLoggedInvalidBytes = 1024;

// The REQUEST field of a log record: the text followed by exactly eight spaces.
std::string logRequestText(std::string_view text);

// The REQUEST field of an invalid request. Up to kMaxLoggedInvalidBytes it is logRequestText(text);
// a longer text is cut there and ends in " [N bytes received]" instead of the eight spaces, N being
// its whole length, so that a cut record cannot pass for a complete one.
std::string invalidRequestLogText(std::string_view text);

struct FrameAnswer {
    bool isQuery = false;  // MSH-9 is exactly "QRY^Q01"
    std::string reply;     // the request without its frame; sent without frame bytes
    std::string logResult; // what the log records as the outcome
};

// Decides the answer to received text that holds a complete frame. A frame whose header lacks
// a second segment or a ninth field is no query: it gets no reply and no record.
FrameAnswer answerFrame(std::string_view received);

} // namespace quillory
