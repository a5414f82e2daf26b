/*
 * Copies the id, email and both metadata objects out of the service's user JSON and keeps the
 * whole object too; missing keys become empty strings or empty objects.
 */
#include "shared/data/auth_user.h"

AuthUser AuthUser::fromJson(const QJsonObject &json)
{
    AuthUser user;
    user.m_id = json.value(QLatin1String("id")).toString();
    user.m_email = json.value(QLatin1String("email")).toString();
    user.m_userMetadata = json.value(QLatin1String("user_metadata")).toObject();
    user.m_appMetadata = json.value(QLatin1String("app_metadata")).toObject();
    user.m_json = json;
    return user;
}
