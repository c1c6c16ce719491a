/*
 * Turns the configuration service's responses, and the requests that need no configuration, into
 * HTTP answers. Preflights and methods other than GET are settled without asking the service; a
 * GET that gets here falls through to the not-found answer, so the caller has to take out the
 * configuration path first.
 */
#include "tools/config-server/ConfigHttpAnswer.h"

HttpResponse ConfigFrontAnswer(const HttpRequest& request) {
    HttpResponse answer;
    answer.contentType = "text/plain";
    if (request.method == "OPTIONS") {
        answer.status = 204;
        answer.note = "preflight";
        answer.headers = {{"Access-Control-Allow-Origin", "*"},
                          {"Access-Control-Allow-Methods", "GET"},
                          {"Access-Control-Allow-Headers", "*"},
                          {"Access-Control-Max-Age", "86400"}};
    } else if (request.method != "GET") {
        answer.status = 405;
        answer.body = "only GET (and OPTIONS) is answered\n";
        answer.note = "method not allowed";
        answer.headers = {{"Allow", "GET, HEAD, OPTIONS"}, {"Access-Control-Allow-Origin", "*"}};
    } else {
        answer = ConfigHttpAnswer(ConfigService::NotFound());
    }
    return answer;
}

HttpResponse ConfigHttpAnswer(const ConfigService::Response& response) {
    HttpResponse answer;
    answer.status = response.status;
    // The service packs its body for 200 alone and sends readable text otherwise, so the status is
    // enough to pick the type.
    answer.contentType = response.status == 200 ? "application/octet-stream" : "text/plain";
    answer.body.assign(response.body.begin(), response.body.end());
    answer.note = response.note;
    answer.headers = {{"Access-Control-Allow-Origin", "*"}};
    return answer;
}
