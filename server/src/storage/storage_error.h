#pragma once

#include <string>

#include "errors/errors.h"
#include "http/types.h"

namespace vendimo::storage {

// A refusal of the storage service. The hosted service answers most refusals with HTTP 400 and
// puts the status that names the problem in the body's `statusCode`, which is what clients read.
struct StorageError
{
    int httpStatus = 400;
    int statusCode = 400;
    std::string error;
    std::string message;
};

StorageError invalidKey(std::string_view name);
StorageError invalidBucketName(std::string_view bucket);
StorageError invalidRequest(std::string message);
// JSON from the client nested deeper than the server reads.
StorageError tooDeepJson();
StorageError missingApiKey();
StorageError unauthorized(std::string message);
StorageError duplicate();
StorageError objectNotFound(int httpStatus);
StorageError bucketNotFound();
StorageError payloadTooLarge();
StorageError unsupportedMimeType(std::string_view mimeType);
StorageError signatureExpired();
StorageError signatureMismatch();
StorageError invalidSignature();
StorageError internalError(std::string message);

// The refusal for a failed metadata transaction: unique violation, row-level security, a bucket
// that does not exist, or anything else.
StorageError fromApiError(const errors::ApiError &error);

http::Response errorResponse(unsigned version, const StorageError &error);
// A failed metadata transaction, answered as fromApiError maps it.
http::Response errorResponse(unsigned version, const errors::ApiError &error);
http::Response errorResponse(unsigned version, const errors::DbError &error);

} // namespace vendimo::storage
