#pragma once

#include "runtime/services.h"
#include "http/types.h"

namespace vendimo::storage {

// Registers /storage/v1: objects' bytes in the storage directory, their metadata in
// storage.objects under row-level security, public and signed addresses.
void addRoutes(http::Router &router, runtime::Services &services);

} // namespace vendimo::storage
