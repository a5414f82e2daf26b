// Requests under /storage/v1: which operation a method and path name, decoded and checked.
#include <gtest/gtest.h>

#include "storage/storage_target.h"

namespace {

using namespace vendimo::storage;
using boost::beast::http::verb;

struct TargetCase
{
    const char *label;
    verb method;
    std::string path;
    Operation operation;
    std::string bucket;
    std::string name;
};

// Shows the row label in gtest output in place of a dump of the struct.
void PrintTo(const TargetCase &c, std::ostream *os)
{
    *os << c.label;
}

class StorageTargets : public testing::TestWithParam<TargetCase>
{
};

TEST_P(StorageTargets, nameTheirOperationBucketAndDecodedName)
{
    const auto &c = GetParam();
    auto parsed = parseTarget(c.method, c.path);
    // The streamed message is built only when the assertion fails, which is when parsed holds a
    // StorageError, so std::get reads that alternative.
    ASSERT_TRUE(std::holds_alternative<Target>(parsed)) << std::get<StorageError>(parsed).message;
    const auto &target = std::get<Target>(parsed);
    EXPECT_EQ(target.operation, c.operation);
    EXPECT_EQ(target.bucket, c.bucket);
    EXPECT_EQ(target.name, c.name);
    // head is true exactly for HEAD. HEAD otherwise resolves to the same operation as GET on the
    // same path.
    EXPECT_EQ(target.head, c.method == verb::head);
}

// The bucket is the first segment after the prefix, and the rest is the name: decoded once, and
// slashes allowed. The authenticated/ segment is dropped and resolves to plain Download. POST
// under sign/ means Sign when a name is present and SignMany without one. DELETE likewise splits
// into RemoveOne and RemoveMany. Operations with no name leave it empty.
INSTANTIATE_TEST_SUITE_P(
    Table, StorageTargets,
    testing::Values(TargetCase{"upload", verb::post, "/storage/v1/object/photos/u1/a%20b.jpg",
                               Operation::Upload, "photos", "u1/a b.jpg"},
                    TargetCase{"update", verb::put, "/storage/v1/object/photos/a.jpg",
                               Operation::Update, "photos", "a.jpg"},
                    TargetCase{"download", verb::get, "/storage/v1/object/photos/a.jpg",
                               Operation::Download, "photos", "a.jpg"},
                    TargetCase{"download-authenticated", verb::get,
                               "/storage/v1/object/authenticated/photos/a.jpg", Operation::Download,
                               "photos", "a.jpg"},
                    TargetCase{"exists", verb::head, "/storage/v1/object/photos/a.jpg",
                               Operation::Download, "photos", "a.jpg"},
                    TargetCase{"public", verb::get, "/storage/v1/object/public/photos/p/a.jpg",
                               Operation::DownloadPublic, "photos", "p/a.jpg"},
                    TargetCase{"public-head", verb::head, "/storage/v1/object/public/photos/a.jpg",
                               Operation::DownloadPublic, "photos", "a.jpg"},
                    TargetCase{"signed", verb::get, "/storage/v1/object/sign/photos/u1/a%20b.jpg",
                               Operation::DownloadSigned, "photos", "u1/a b.jpg"},
                    TargetCase{"sign", verb::post, "/storage/v1/object/sign/photos/u1/a.jpg",
                               Operation::Sign, "photos", "u1/a.jpg"},
                    TargetCase{"sign-many", verb::post, "/storage/v1/object/sign/photos",
                               Operation::SignMany, "photos", ""},
                    TargetCase{"list", verb::post, "/storage/v1/object/list/photos",
                               Operation::List, "photos", ""},
                    TargetCase{"info", verb::get, "/storage/v1/object/info/photos/a.jpg",
                               Operation::Info, "photos", "a.jpg"},
                    TargetCase{"remove-many", verb::delete_, "/storage/v1/object/photos",
                               Operation::RemoveMany, "photos", ""},
                    TargetCase{"remove-one", verb::delete_, "/storage/v1/object/photos/a.jpg",
                               Operation::RemoveOne, "photos", "a.jpg"}));

struct RefusalCase
{
    const char *label;
    verb method;
    std::string path;
    std::string error;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.label;
}

class StorageTargetRefusals : public testing::TestWithParam<RefusalCase>
{
};

// Refusals arrive as a StorageError whose error string is the code compared here.
TEST_P(StorageTargetRefusals, areRefusedBeforeAnythingElse)
{
    const auto &c = GetParam();
    auto parsed = parseTarget(c.method, c.path);
    ASSERT_TRUE(std::holds_alternative<StorageError>(parsed));
    EXPECT_EQ(std::get<StorageError>(parsed).error, c.error);
}

// Names are checked after decoding. %2E%2E turns into a .. segment, %2F into a slash that makes ..
// segments, and a leading %2F into an absolute name, so all three are InvalidKey. %2520 decodes
// once to %20 and is still refused. A malformed escape and a POST without a name are also
// InvalidKey. The same checks on the bucket give InvalidBucketName. Paths outside /object and
// unmapped methods give not_found.
INSTANTIATE_TEST_SUITE_P(
    Table, StorageTargetRefusals,
    testing::Values(RefusalCase{"encoded-parent", verb::post,
                                "/storage/v1/object/photos/%2E%2E/%2E%2E/x", "InvalidKey"},
                    RefusalCase{"encoded-slash-parent", verb::post,
                                "/storage/v1/object/photos/a%2F..%2F..%2Fx", "InvalidKey"},
                    RefusalCase{"encoded-leading-slash", verb::post,
                                "/storage/v1/object/photos/%2Fetc", "InvalidKey"},
                    RefusalCase{"double-encoded-percent", verb::get,
                                "/storage/v1/object/public/photos/a%2520b", "InvalidKey"},
                    RefusalCase{"broken-escape", verb::get, "/storage/v1/object/photos/a%zz",
                                "InvalidKey"},
                    RefusalCase{"no-name", verb::post, "/storage/v1/object/photos", "InvalidKey"},
                    RefusalCase{"bucket-parent", verb::get, "/storage/v1/object/public/../a.jpg",
                                "InvalidBucketName"},
                    RefusalCase{"bucket-encoded-slash", verb::post,
                                "/storage/v1/object/a%2Fb/c.jpg", "InvalidBucketName"},
                    RefusalCase{"outside-object", verb::get, "/storage/v1/bucket", "not_found"},
                    RefusalCase{"unknown-method", verb::patch, "/storage/v1/object/photos/a.jpg",
                                "not_found"}));

TEST(QueryParameter, readsFormEncodedValues)
{
    // Dots in a value are kept as they are.
    EXPECT_EQ(queryParameter("token=abc.def&download=", "token"), "abc.def");
    // A key that is present but empty yields an empty string, not nullopt.
    EXPECT_EQ(queryParameter("token=abc&download=", "download"), "");
    // Form decoding turns '+' into a space and percent escapes into raw bytes.
    EXPECT_EQ(queryParameter("download=meu+arquivo%C3%A7.jpg", "download"),
              "meu arquivo\xc3\xa7.jpg");
    // The key must match whole: "tokens" doesn't match "token".
    EXPECT_EQ(queryParameter("tokens=x", "token"), std::nullopt);
    // An empty query string has no parameters at all.
    EXPECT_EQ(queryParameter("", "token"), std::nullopt);
}

} // namespace
