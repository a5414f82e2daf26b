// JSON nested hundreds of thousands of levels deep, sent with only the public key to every place
// the server reads client JSON. Walking such a value recursively (copying or re-serialising it)
// overflows the stack and takes the whole service down; each place must refuse it with a 400 in
// its own error shape, and the server must go on serving.
#include <gtest/gtest.h>

#include "http_client.h"
#include "jwt/jwt.h"
#include "test_backend.h"

namespace {

using namespace vendimo::test;

std::string nested(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string base64(const std::string &bytes)
{
    static const char *alphabet
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16)
                           | (static_cast<unsigned char>(bytes[i + 1]) << 8)
                           | static_cast<unsigned char>(bytes[i + 2]);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63],
                alphabet[v & 63]};
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63]};
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string multipartWithMetadata(const std::string &boundary, const std::string &metadata)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"metadata\"\r\n\r\n"
           + metadata + "\r\n--" + boundary
           + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
             "Content-Type: image/png\r\n\r\nPNG\r\n--"
           + boundary + "--\r\n";
}

// Which error shape an endpoint answers in.
enum class Shape { Rest, Storage, Auth, RestToken };

struct DeepCase
{
    const char *name;
    std::string method;
    std::string path;
    Headers headers;
    std::string body;
    Shape shape;
};

void PrintTo(const DeepCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeepJson : public testing::TestWithParam<DeepCase>
{
};

TEST_P(DeepJson, isRefusedAndTheServerKeepsServing)
{
    const auto &c = GetParam();
    const auto &backend = TestBackend::get();
    Headers headers = c.headers;
    headers.emplace_back("apikey", backend.anonKey);
    auto response = httpRequest(c.method, backend.url + c.path, headers, c.body);
    EXPECT_EQ(response.status, c.shape == Shape::RestToken ? 401 : 400) << response.body;
    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << response.body;
    switch (c.shape) {
    case Shape::Rest:
        EXPECT_EQ(body["code"], "PGRST102");
        EXPECT_NE(body["message"].get<std::string>().find("nested deeper"), std::string::npos)
            << response.body;
        break;
    case Shape::Storage:
        EXPECT_EQ(body["statusCode"], "400");
        EXPECT_NE(body["message"].get<std::string>().find("nested deeper"), std::string::npos)
            << response.body;
        break;
    case Shape::Auth:
        EXPECT_EQ(body["code"], "bad_json");
        break;
    case Shape::RestToken:
        EXPECT_TRUE(body.contains("code"));
        break;
    }
    EXPECT_EQ(httpRequest("GET", backend.url + "/health").status, 200) << "the server went down";
}

const std::string kBoundary = "----deep-metadata-1";
const Headers kJson{{"Content-Type", "application/json"}};

INSTANTIATE_TEST_SUITE_P(
    Endpoints, DeepJson,
    testing::Values(
        // Grouping rows by their keys once copied each row, recursing once per level.
        DeepCase{"restInsertWithMissingDefault",
                 "POST",
                 "/rest/v1/app_config",
                 {{"Content-Type", "application/json"}, {"Prefer", "missing=default"}},
                 "{\"maintenance_message\":" + nested(200000) + "}",
                 Shape::Rest},
        DeepCase{"restInsert", "POST", "/rest/v1/app_config", kJson,
                 "[{\"maintenance_message\":" + nested(200000) + "}]", Shape::Rest},
        DeepCase{"restUpdate", "PATCH", "/rest/v1/app_config?id=eq.1", kJson,
                 "{\"maintenance_message\":" + nested(200000) + "}", Shape::Rest},
        DeepCase{"restProcedureArguments", "POST", "/rest/v1/rpc/get_session_context", kJson,
                 "{\"a\":" + nested(200000) + "}", Shape::Rest},
        // The upload's metadata was parsed and dumped before row-level security ran.
        DeepCase{"storageFormMetadata",
                 "POST",
                 "/storage/v1/object/photos/products/deep.png",
                 {{"Content-Type", "multipart/form-data; boundary=" + kBoundary}},
                 multipartWithMetadata(kBoundary, "{\"a\":" + nested(2000000) + "}"),
                 Shape::Storage},
        // As much as fits in the header limit once in base64.
        DeepCase{
            "storageMetadataHeader",
            "POST",
            "/storage/v1/object/photos/products/deep.png",
            {{"Content-Type", "image/png"}, {"x-metadata", base64("{\"a\":" + nested(4000) + "}")}},
            "PNG",
            Shape::Storage},
        DeepCase{"storageList", "POST", "/storage/v1/object/list/photos", kJson,
                 "{\"prefix\":" + nested(200000) + "}", Shape::Storage},
        DeepCase{"storageSignMany", "POST", "/storage/v1/object/sign/photos", kJson,
                 "{\"expiresIn\":60,\"paths\":" + nested(200000) + "}", Shape::Storage},
        // The auth body limit is small, but the user data was dumped recursively all the same.
        DeepCase{"authSignUpData", "POST", "/auth/v1/signup", kJson,
                 "{\"email\":\"fundo@deep.test\",\"password\":\"senha123\",\"data\":{\"a\":"
                     + nested(30000) + "}}",
                 Shape::Auth},
        // A token's header is read before its signature is checked.
        DeepCase{"tokenHeader",
                 "GET",
                 "/rest/v1/app_config",
                 {{"Authorization",
                   "Bearer " + vendimo::jwt::base64UrlEncode("{\"alg\":" + nested(4000) + "}")
                       + ".e30.c2ln"}},
                 "",
                 Shape::RestToken}),
    [](const testing::TestParamInfo<DeepCase> &param) { return std::string(param.param.name); });

} // namespace
