/*
 * Implements the access form checks as free functions, each returning a message or an empty
 * string. apply writes that message into a TextField and turns it into a pass flag, and
 * checkNewPassword combines two of the checks. The remaining helpers wire up fields: one connects
 * two fields' visibility both ways, and one limits a line edit to six digits by length, input hint
 * and validator.
 */
#include "features/auth/access_rules.h"

#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace AccessRules {

namespace {

constexpr int minimumPasswordLength = 6;
constexpr int minimumNameLength = 2;
constexpr int codeLength = 6;

} // namespace

QString emailError(const QString &email)
{
    const QString trimmed = email.trimmed();
    const bool valid = trimmed.contains(QLatin1Char('@')) && trimmed.contains(QLatin1Char('.'));
    return valid ? QString() : QStringLiteral("Informe um e-mail válido");
}

QString passwordError(const QString &password)
{
    // The untrimmed length decides: "abc12" (5) fails, and six spaces pass.
    return password.size() >= minimumPasswordLength
               ? QString()
               : QStringLiteral("A senha tem no mínimo 6 caracteres");
}

QString confirmationError(const QString &password, const QString &confirmation)
{
    // An exact comparison, without trimming; two empty strings match.
    return confirmation == password ? QString() : QStringLiteral("As senhas não conferem");
}

QString nameError(const QString &name)
{
    return name.trimmed().size() >= minimumNameLength ? QString()
                                                      : QStringLiteral("Informe seu nome");
}

QString organizationNameError(const QString &name)
{
    return name.trimmed().size() >= minimumNameLength
               ? QString()
               : QStringLiteral("Informe o nome da organização");
}

QString codeError(const QString &code)
{
    // Only the length is tested here, after trimming: "12345 " trims to 5 and fails. The digits
    // themselves are enforced by configureCodeField's validator.
    return code.trimmed().size() == codeLength ? QString()
                                               : QStringLiteral("Informe o código com 6 dígitos");
}

bool apply(TextField *field, const QString &error)
{
    field->setErrorText(error);
    return error.isEmpty();
}

bool checkNewPassword(TextField *password, TextField *confirmation)
{
    // Both checks run and both fields are marked before the results are combined, so every error
    // shows at once.
    const bool passwordOk = apply(password, passwordError(password->text()));
    const bool confirmationOk
        = apply(confirmation, confirmationError(password->text(), confirmation->text()));
    return passwordOk && confirmationOk;
}

void linkPasswordVisibility(TextField *password, TextField *confirmation)
{
    QObject::connect(password, &TextField::passwordVisibilityChanged, confirmation,
                     &TextField::setPasswordVisible);
    QObject::connect(confirmation, &TextField::passwordVisibilityChanged, password,
                     &TextField::setPasswordVisible);
}

void configureCodeField(QLineEdit *edit)
{
    edit->setMaxLength(codeLength);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // Static, so the pattern is built once for all code fields. The {0,6} accepts a partly typed
    // code, and the maximum length already stops a seventh character.
    static const QRegularExpression digits(QStringLiteral("\\d{0,6}"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
}

} // namespace AccessRules
