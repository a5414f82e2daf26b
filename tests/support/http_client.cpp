/*
 * Performs one blocking HTTP request through a libcurl easy handle created and freed within each
 * call. Caller headers become a curl header list, and the body goes out as POST fields. Two write
 * callbacks collect the response body and the lower-cased headers into an HttpResponse. Failure to
 * create a handle or to complete the transfer throws std::runtime_error.
 */
#include "http_client.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <curl/curl.h>

namespace vendimo::test {
namespace {

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    // Returning the full byte count tells curl the data was consumed; any other value would abort
    // the transfer.
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

// curl calls this once per raw header line, including the status line and the blank line that ends
// the headers. Lines without a colon are skipped.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    std::string line(data, size * count);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        // Strips the trailing CRLF as well as the blanks. A repeated header name keeps only its
        // last value.
        value.erase(value.find_last_not_of(" \t\r\n") + 1);
        (*static_cast<std::map<std::string, std::string> *>(user))[name] = value;
    }
    return size * count;
}

} // namespace

std::string HttpResponse::header(const std::string &name) const
{
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

// The response status is filled in even when the transfer fails, just before the exception is
// thrown.
HttpResponse httpRequest(const std::string &method, const std::string &url, const Headers &headers,
                         const std::string &body)
{
    CURL *curl = curl_easy_init();
    if (!curl) {
        throw std::runtime_error("curl_easy_init failed");
    }
    HttpResponse response;
    curl_slist *list = nullptr;
    for (const auto &[name, value] : headers) {
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    // An empty Expect header stops curl from sending its default Expect: 100-continue on larger
    // bodies.
    list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    // Body-carrying methods get POSTFIELDS even when the body is empty, so curl sends a
    // zero-length body. body must outlive curl_easy_perform, which holds here because it is a
    // reference parameter.
    if (!body.empty() || method == "POST" || method == "PATCH" || method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // The header list and handle are freed before a possible throw, so a failed transfer doesn't
    // leak them.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        throw std::runtime_error(std::string("HTTP request failed: ") + curl_easy_strerror(code));
    }
    return response;
}

} // namespace vendimo::test
