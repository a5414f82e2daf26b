/*
 * Builds each Failure the handlers throw: an HTTP status, a machine code and an English message.
 * Several share a code but differ in message: over_email_send_rate_limit appears three times,
 * over_request_rate_limit three times, bad_jwt twice and unexpected_failure twice. For those, only
 * the message tells the client which text to show, so changing a message's wording matters as much
 * as changing its code.
 */
#include "auth/failure.h"

namespace vendimo::auth::failures {

Failure invalidCredentials()
{
    return {400, "invalid_credentials", "Invalid login credentials"};
}

Failure userNotFound()
{
    return {422, "user_not_found", "User not found"};
}

Failure userAlreadyExists()
{
    return {422, "user_already_exists", "User already registered"};
}

Failure emailNotConfirmed()
{
    return {400, "email_not_confirmed", "Email not confirmed"};
}

Failure userBanned()
{
    return {403, "user_banned", "User is banned"};
}

Failure weakPassword()
{
    // Contains "password", so the client shows its password text.
    return {422, "weak_password", "Password should be at least 6 characters."};
}

Failure otpExpired()
{
    // The word "expired" is matched before "invalid", so this message takes precedence over the
    // wrong-code text.
    return {403, "otp_expired", "Token has expired or was already used"};
}

Failure otpInvalid()
{
    // Must not say "expired" (the client tests that first) nor "password".
    return {403, "otp_invalid", "Token is invalid"};
}

Failure requestRateLimit()
{
    return {429, "over_request_rate_limit", "Request rate limit reached"};
}

Failure emailRateLimit()
{
    return {429, "over_email_send_rate_limit", "Email rate limit exceeded"};
}

// The number is inserted as given: 60 yields "...requested only after 60 seconds".
Failure codeIntervalLimit(long long seconds)
{
    return {429, "over_email_send_rate_limit",
            "Email rate limit exceeded: for security purposes, a new code can be requested only after "
                + std::to_string(seconds) + " seconds"};
}

Failure dailyCodeLimit()
{
    return {429, "over_email_send_rate_limit",
            "Email rate limit exceeded: for security purposes, no more codes are sent to this address today"};
}

Failure wrongCodeLimit()
{
    // Must not say "expired" nor "invalid": the client would show a wrong-code message.
    return {429, "over_request_rate_limit",
            "Request rate limit reached: for security purposes, codes for this address are refused for a day"};
}

Failure wrongPasswordLimit()
{
    // Must not say "password" (the client tests that before "rate limit").
    return {429, "over_request_rate_limit",
            "Request rate limit reached: for security purposes, sign-in is paused for this address for an hour"};
}

Failure invalidEmail()
{
    // Contains "invalid", so it maps to the client's invalid text rather than to a text of its
    // own.
    return {400, "email_address_invalid", "Unable to validate email address: invalid format"};
}

Failure badJson()
{
    return {400, "bad_json", "Could not parse request body as JSON"};
}

Failure validation(std::string message)
{
    // The mapping depends on the caller's message. For example, "Verify requires a verification
    // type" contains none of the client's substrings.
    return {400, "validation_failed", std::move(message)};
}

Failure noApiKey()
{
    return {401, "no_api_key", "No API key found in request"};
}

Failure badApiKey()
{
    // Shares bad_jwt with badJwt; only the message differs.
    return {401, "bad_jwt", "Invalid API key"};
}

Failure noAuthorization()
{
    return {401, "no_authorization", "This endpoint requires a Bearer token"};
}

Failure badJwt(std::string message)
{
    // The "invalid JWT: " prefix puts every message from here under the client's invalid text,
    // whatever the detail says.
    return {401, "bad_jwt", "invalid JWT: " + message};
}

Failure sessionNotFound()
{
    return {403, "session_not_found", "Session from session_id claim in JWT does not exist"};
}

Failure refreshTokenNotFound()
{
    return {400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"};
}

Failure refreshTokenAlreadyUsed()
{
    return {400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"};
}

Failure flowStateNotFound()
{
    // The lowercase "invalid" at the start maps this one to the invalid text too.
    return {404, "flow_state_not_found", "invalid flow state, no valid flow state found"};
}

Failure flowStateExpired()
{
    return {422, "flow_state_expired", "Flow state has expired"};
}

Failure badCodeVerifier()
{
    return {403, "bad_code_verifier", "code challenge does not match previously saved code verifier"};
}

Failure mailFailed()
{
    // Same status and code as unexpected; only the message tells a failed e-mail apart.
    return {500, "unexpected_failure", "Error sending code email"};
}

Failure unexpected()
{
    return {500, "unexpected_failure", "Unexpected failure"};
}

Failure notFound()
{
    return {404, "not_found", "Not found"};
}

} // namespace vendimo::auth::failures
