#pragma once

#include "shared/repositories/base_repository.h"

#include <optional>

// What the tour keeps in the backend: whether the signed-in user has seen it. Virtual so
// tests can stand in for the backend.
class TutorialRepository : public BaseRepository
{
public:
    explicit TutorialRepository(SupabaseClient *client = nullptr);

    // The profile's flag; nothing when no user is signed in or the user has no profile.
    virtual QCoro::Task<std::optional<bool>> onboardingDone() const;
    virtual QCoro::Task<void> markOnboardingDone() const;
};
