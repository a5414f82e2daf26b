/*
 * Reads and sets the signed-in user's tour flag in the backend. onboardingDone looks up the
 * profile row keyed by the auth user's id. markOnboardingDone calls a backend procedure with no
 * arguments, so which profile it marks is left to that procedure.
 */
#include "features/tutorial/tutorial_repository.h"

#include "shared/data/postgrest_query.h"
#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_client.h"

TutorialRepository::TutorialRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<std::optional<bool>> TutorialRepository::onboardingDone() const
{
    // With no signed-in user there is no profile to look up, and the caller gets nothing rather
    // than false.
    const std::optional<AuthUser> user = client().auth().currentUser();
    if (!user)
        co_return std::nullopt;
    PostgrestQuery query = from(QStringLiteral("profiles"));
    query.select(QStringLiteral("onboarding_done"))
        .eq(QStringLiteral("auth_user_id"), user->id())
        .limit(1);
    // limit(1) keeps the answer to at most one row, and a missing profile comes back as nothing.
    const std::optional<QJsonObject> row = co_await maybeSingle(std::move(query));
    if (!row)
        co_return std::nullopt;
    // Only an explicit true counts as seen; a null flag still shows the tour.
    co_return row->value(QLatin1String("onboarding_done")).toBool(false);
}

QCoro::Task<void> TutorialRepository::markOnboardingDone() const
{
    const QString name = QStringLiteral("set_my_onboarding_done");
    co_await rpc<void>(name);
}
