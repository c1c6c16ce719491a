#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct HttpTestAnswer {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string Header(const std::string& name) const;
};

using HttpTestHeaders = std::vector<std::pair<std::string, std::string>>;

// A blocking HTTP/1.1 client on one kept-alive loopback connection, as a test's player uses it.
// A request that finds its kept-alive connection closed before any answer byte is sent again on a
// new one (the server may close an idle connection at any time); any other failure is the caller's.
class HttpTestClient {
  public:
    // source: the loopback address to connect from (127.0.0.0/8 has many), or "" for any.
    explicit HttpTestClient(int port, int timeoutMs = 5000, std::string source = "")
        : _port(port), _timeoutMs(timeoutMs), _source(std::move(source)) {}
    ~HttpTestClient();
    HttpTestClient(const HttpTestClient&) = delete;
    HttpTestClient& operator=(const HttpTestClient&) = delete;

    // False when there is no whole answer (connection refused or cut, or the timeout).
    bool Send(const std::string& method, const std::string& target, const HttpTestHeaders& headers,
              const std::string& body, HttpTestAnswer& answer);
    void Close();
    void SetPort(int port) {
        Close();
        _port = port;
    }

  private:
    enum class Outcome { Answered, NothingRead, Failed };
    Outcome _Exchange(const std::string& request, bool head, HttpTestAnswer& answer);
    bool _Connect();
    bool _Fill();

    int _port;
    int _timeoutMs;
    std::string _source;
    int _fd = -1;
    std::string _in;
};
