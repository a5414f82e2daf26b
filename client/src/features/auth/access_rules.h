#pragma once

#include <QString>

class QLineEdit;
class TextField;

// The checks the access forms make before calling the backend. Each returns the message to show
// under the field, or an empty text when the value passes. Passwords are taken as typed: a
// trailing space is part of them.
namespace AccessRules {

QString emailError(const QString &email);
QString passwordError(const QString &password);
QString confirmationError(const QString &password, const QString &confirmation);
QString nameError(const QString &name);
QString organizationNameError(const QString &name);
QString codeError(const QString &code);

// Shows the message (or clears it) under the field; true when there was none.
bool apply(TextField *field, const QString &error);

// A new password typed twice: at least 6 characters, and the same both times. Marks the fields;
// true when both pass.
bool checkNewPassword(TextField *password, TextField *confirmation);

// One flag shows or hides both password fields: either eye switches the two.
void linkPasswordVisibility(TextField *password, TextField *confirmation);

// The code box: digits only, at most six.
void configureCodeField(QLineEdit *edit);

} // namespace AccessRules
