#pragma once
// The checks a request's head passes before its body is read: how large a body its
// target may carry, and only the framing the backend reads (a plain body or chunks).
// The listener and the front-door fuzz target share them.
#include <cstddef>
#include <optional>

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "server/api/Request.h"

namespace server {

class Api;

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// A refusal for a head the backend does not serve, after which the connection closes;
// otherwise sets the parser's body limit for the target (also into `limit`) and answers
// nothing.
std::optional<Reply> CheckRequestHead(RequestParser& parser, const Api& api, std::size_t& limit);

// The refusal of a body larger than `limit` bytes.
Reply BodyTooLarge(std::size_t limit);

}  // namespace server
