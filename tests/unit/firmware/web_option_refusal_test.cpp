// A libcurl that refuses an option the transfers' safety rests on, as an older
// or differently built libcurl does: in the transfers' table of libcurl's
// functions, curl_easy_setopt is replaced by one that refuses the option under
// test and hands every other option on to the real one.
#include "curl_library.h"
#include "test_web_server.h"
#include "web_download.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

CURLoption g_refusedOption = CURLOPT_LASTENTRY;
decltype(&curl_easy_setopt) g_realSetopt = nullptr;

// Every option value is passed as one integer-class argument (long, pointer or
// curl_off_t), so it is handed on as a pointer-sized value.
CURLcode RefusingSetopt(CURL* easy, CURLoption option, ...)
{
    if (option == g_refusedOption)
        return CURLE_UNKNOWN_OPTION;
    va_list arguments;
    va_start(arguments, option);
    void* value = va_arg(arguments, void*);
    va_end(arguments);
    return g_realSetopt(easy, option, value);
}

// Puts RefusingSetopt in the table for the life of a test.
class RefusingCurl {
public:
    RefusingCurl()
    {
        std::string why;
        m_curl = LoadedCurl(why);
        EXPECT_NE(m_curl, nullptr) << why;
        if (!m_curl)
            return;
        g_realSetopt = m_curl->easy_setopt;
        m_curl->easy_setopt = RefusingSetopt;
    }
    ~RefusingCurl()
    {
        if (m_curl)
            m_curl->easy_setopt = g_realSetopt;
    }

private:
    CurlFunctions* m_curl = nullptr;
};

} // namespace

namespace {

namespace fs = std::filesystem;

TEST(WebOptionRefusalTest, ARefusedSafetyOptionStopsTheTransferBeforeAnyRequest)
{
    const RefusingCurl refusing;
    TestWebServer server;
    ASSERT_TRUE(server.Listening());
    server.Serve("/v.txt", BodyRoute("1 2 7 gy.hex\n"));
    const fs::path folder = fs::temp_directory_path() / ("gy_option_refusal_" + std::to_string(getpid()));
    fs::create_directories(folder);
    WebOptions options;
    options.caFile = "/nonexistent/ca.pem";  // set, so that the CA option is asked for too

    const struct {
        CURLoption option;
        const char* name;
    } cases[] = {
        {CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR"},
        {CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR"},
        {CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS"},
        {CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER"},
        {CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST"},
        {CURLOPT_CAINFO, "CURLOPT_CAINFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_refusedOption = c.option;
        std::string text;
        const WebResult fetched = FetchUrlText(server.Url("/v.txt"), text, options);
        const WebResult saved = DownloadUrlToFile(server.Url("/v.txt"), (folder / "v.txt").string(), options);

        for (const WebResult& result : {fetched, saved}) {
            EXPECT_EQ(result.error, WebError::Unsafe);
            EXPECT_NE(result.message.find(c.name), std::string::npos) << result.message;
        }
        EXPECT_FALSE(fs::exists(folder / "v.txt"));
    }
    EXPECT_EQ(server.Requests(), 0);

    // The same transfer goes through when libcurl takes every option.
    g_refusedOption = CURLOPT_LASTENTRY;
    std::string text;
    EXPECT_TRUE(FetchUrlText(server.Url("/v.txt"), text, {}));
    EXPECT_EQ(text, "1 2 7 gy.hex\n");
    fs::remove_all(folder);
}

} // namespace
