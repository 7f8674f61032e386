/*
 * Judges a parsed request head before its body is read, giving back a ready refusal or nothing.
 * CheckRequestHead first refuses transfer codings other than chunked, then asks the Api for the
 * target's body limit and applies it both to the declared length and to the parser. It needs a
 * parser that has read the whole head but none of the body.
 */
#include "server/http/RequestHead.h"

#include <string>
#include <string_view>

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/field.hpp>

#include "server/api/Api.h"
#include "server/api/Replies.h"

namespace server {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The first transfer coding other than "chunked", if any.
std::optional<std::string> UnreadCoding(const RequestParser::value_type& head) {
    namespace http = boost::beast::http;
    for (const auto& field : head) {
        if (field.name() != http::field::transfer_encoding) continue;
        std::string_view list(field.value().data(), field.value().size());
        // One field may list several codings, and the field itself may repeat: "gzip, chunked"
        // returns "gzip". An empty element, as in "chunked,", is returned too and so refused.
        while (true) {
            const std::size_t comma = list.find(',');
            const std::string_view coding = Trim(list.substr(0, comma));
            if (!boost::beast::iequals(boost::beast::string_view(coding.data(), coding.size()), "chunked")) return std::string(coding);
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Reply> CheckRequestHead(RequestParser& parser, const Api& api, std::size_t& limit) {
    // Content codings (gzip, deflate, ...) are not undone here, so a body sent with one
    // would be read as if it were plain: refuse it rather than guess.
    if (auto coding = UnreadCoding(parser.get()))
        return Failure(errors::kWrong, "",
                       "the transfer coding \"" + *coding + "\" is not supported; send the body as it is or chunked",
                       400);
    const auto target = parser.get().target();
    limit = api.BodyLimit(std::string_view(target.data(), target.size()));
    const auto length = parser.content_length();
    // A chunked body declares no length, so the parser's own limit, set below, is what stops it
    // while it arrives. A length equal to the limit passes.
    if (length && *length > limit) return BodyTooLarge(limit);
    parser.body_limit(limit);
    return std::nullopt;
}

Reply BodyTooLarge(std::size_t limit) {
    // Whole KiB, rounded down: 65536 gives 64.
    return Failure(errors::kTooLarge, "", "the request body is larger than " + std::to_string(limit / 1024) + " KiB",
                   413);
}

}  // namespace server
