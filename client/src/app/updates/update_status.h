#pragma once

// What the version check concluded. Unknown (no connection, a failure) lets the user in exactly
// as UpToDate does.
enum class UpdateStatus {
    Unknown,
    UpToDate,
    FlexibleAvailable,
    ForcedRequired,
};
