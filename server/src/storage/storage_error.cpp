/*
 * Builds the storage service's refusals and turns them into JSON responses. Each builder fixes an
 * HTTP status, a body statusCode, an error name and a message. fromApiError maps database failures
 * onto these refusals, and each errorResponse overload sends every kind of failure through that
 * mapping into one body shape.
 */
#include "storage/storage_error.h"

#include "http/json_body.h"

namespace vendimo::storage {

StorageError invalidKey(std::string_view name)
{
    return StorageError{400, 400, "InvalidKey", "Invalid key: " + std::string(name)};
}

StorageError invalidBucketName(std::string_view bucket)
{
    return StorageError{400, 400, "InvalidBucketName",
                        "Invalid bucket name: " + std::string(bucket)};
}

StorageError invalidRequest(std::string message)
{
    return StorageError{400, 400, "InvalidRequest", std::move(message)};
}

StorageError tooDeepJson()
{
    return invalidRequest("The JSON is nested deeper than " + std::to_string(http::maxJsonDepth)
                          + " levels");
}

StorageError missingApiKey()
{
    // Unlike most refusals, a missing key is a real HTTP 401.
    return StorageError{401, 401, "Unauthorized", "No API key found in request"};
}

StorageError unauthorized(std::string message)
{
    // The HTTP status stays 400 while the body says 403, and clients read the body.
    return StorageError{400, 403, "Unauthorized", std::move(message)};
}

StorageError duplicate()
{
    return StorageError{400, 409, "Duplicate", "The resource already exists"};
}

StorageError objectNotFound(int httpStatus)
{
    // The caller picks the HTTP status, and the body says 404 either way.
    return StorageError{httpStatus, 404, "not_found", "Object not found"};
}

StorageError bucketNotFound()
{
    return StorageError{400, 404, "Bucket not found", "Bucket not found"};
}

StorageError payloadTooLarge()
{
    return StorageError{413, 413, "Payload too large",
                        "The object exceeded the maximum allowed size"};
}

StorageError unsupportedMimeType(std::string_view mimeType)
{
    return StorageError{400, 415, "invalid_mime_type",
                        "mime type " + std::string(mimeType) + " is not supported"};
}

StorageError signatureExpired()
{
    return StorageError{400, 400, "InvalidJWT", "jwt expired"};
}

StorageError signatureMismatch()
{
    return StorageError{400, 403, "InvalidSignature", "The signature does not match this object"};
}

StorageError invalidSignature()
{
    return StorageError{400, 403, "InvalidSignature", "invalid signature"};
}

StorageError internalError(std::string message)
{
    return StorageError{500, 500, "internal", std::move(message)};
}

StorageError fromApiError(const errors::ApiError &error)
{
    // SQLSTATE 23505 is a unique violation, 42501 an insufficient privilege such as a row-level
    // security refusal, and 23503 a foreign key violation, here a bucket id with no bucket row.
    if (error.code == "23505") {
        return duplicate();
    }
    if (error.code == "42501") {
        return unauthorized("new row violates row-level security policy");
    }
    if (error.code == "23503") {
        return bucketNotFound();
    }
    // Server-side failures keep their status in both places. Any other status goes out as HTTP 400
    // with the original in the body, so a 404 is sent as 400 with statusCode 404.
    if (error.status >= 500) {
        return StorageError{error.status, error.status, "DatabaseError", error.message};
    }
    return StorageError{400, error.status, "DatabaseError", error.message};
}

http::Response errorResponse(unsigned version, const StorageError &error)
{
    return http::jsonResponse(version, error.httpStatus,
                              errors::storageBody(error.statusCode, error.error, error.message));
}

http::Response errorResponse(unsigned version, const errors::ApiError &error)
{
    return errorResponse(version, fromApiError(error));
}

http::Response errorResponse(unsigned version, const errors::DbError &error)
{
    // The database error is first turned into an ApiError, so its SQLSTATE passes through the same
    // mapping.
    return errorResponse(version, fromApiError(errors::fromDbError(error, false)));
}

} // namespace vendimo::storage
