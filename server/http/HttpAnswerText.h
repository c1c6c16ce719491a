#pragma once

#include "server/http/HttpMessage.h"

#include <string>

namespace http {

// The reason phrase of a status ("Not Found"), "Unknown" for one without.
const char* Reason(int status);
// An answer as it goes on the wire. headOnly (a HEAD request): the head says the body's length
// but the body stays behind. Header lines that would break the head (CR, LF, NUL) are left out,
// and so are the framing fields the server sets itself. A Content-Type header stands for the
// response's contentType.
std::string AnswerText(const HttpResponse& response, bool headOnly, bool close);

} // namespace http
