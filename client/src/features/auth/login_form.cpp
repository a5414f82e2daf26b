#include "features/auth/login_form.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/auth/data/access_config_repository.h"
#include "shared/data/auth_repository.h"
#include "shared/errors/map_error.h"
#include "shared/services/app_policies.h"
#include "shared/services/connectivity_service.h"
#include "shared/services/login_preferences.h"
#include "shared/widgets/check_box.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 64;
const QString privacyLink = QStringLiteral("privacy");
const QString termsLink = QStringLiteral("terms");

QLabel *centredLabel(const QString &text, TextStyle style, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppTypography::font(style));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
    return label;
}

bool isValidEmail(const QString &text)
{
    const QString email = text.trimmed();
    return email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.'));
}

} // namespace

LoginForm::LoginForm(AuthRepository &auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *icon = new QLabel(this);
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("store"), QColor(AppColors::primary),
                                         iconSize, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(centredLabel(QStringLiteral("Vendimo"), TextStyle::HeadlineMedium,
                                   AppColors::onSurface, this));
    layout->addSpacing(4);
    layout->addWidget(centredLabel(QStringLiteral("Entre com o seu e-mail e senha."),
                                   TextStyle::BodyLarge, AppColors::onSurfaceVariant, this));
    layout->addSpacing(24);

    m_email = new TextField(QStringLiteral("E-mail"), this);
    m_email->setLeadingIconName(QStringLiteral("mail"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    layout->addWidget(m_email);
    layout->addSpacing(8);

    m_password = new TextField(QStringLiteral("Senha"), this);
    m_password->setLeadingIconName(QStringLiteral("lock"));
    m_password->setPasswordMode(true);
    layout->addWidget(m_password);
    layout->addSpacing(8);

    m_keepLoggedIn = new CheckBox(QStringLiteral("Manter logado"), this);
    m_keepLoggedIn->setChecked(true);
    m_rememberEmail = new CheckBox(QStringLiteral("Lembrar meu e-mail"), this);
    layout->addWidget(m_keepLoggedIn);
    layout->addWidget(m_rememberEmail);

    m_status = centredLabel(QString(), TextStyle::BodyMedium, AppColors::error, this);
    m_status->hide();
    layout->addSpacing(8);
    layout->addWidget(m_status);
    layout->addSpacing(16);

    m_submit = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Entrar"), this);
    m_submit->setMinimumHeight(48);
    layout->addWidget(m_submit);
    // Sits over the button while submitting, in place of its text.
    m_submitProgress = new CircularProgress(m_submit);
    m_submitProgress->setDiameter(20);
    m_submitProgress->setStrokeWidth(2.5);
    m_submitProgress->setColor(QColor(AppColors::onPrimary));
    m_submitProgress->resize(m_submitProgress->sizeHint());
    m_submitProgress->hide();

    layout->addSpacing(8);
    m_forgot = new MaterialButton(MaterialButton::Variant::Text,
                                  QStringLiteral("Esqueci minha senha"), this);
    m_createAccount
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Criar conta"), this);
    layout->addWidget(m_forgot, 0, Qt::AlignHCenter);
    layout->addWidget(m_createAccount, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    m_links = centredLabel(QStringLiteral("<a href=\"%1\">Política de Privacidade</a> · "
                                          "<a href=\"%2\">Termos de Uso</a>")
                               .arg(privacyLink, termsLink),
                           TextStyle::BodySmall, AppColors::onSurfaceVariant, this);
    m_links->setTextFormat(Qt::RichText);
    QPalette linkPalette = m_links->palette();
    linkPalette.setColor(QPalette::Link, QColor(AppColors::primary));
    m_links->setPalette(linkPalette);
    m_links->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(m_links);

    connect(m_email, &TextField::returnPressed, this,
            [this] { m_password->lineEdit()->setFocus(); });
    connect(m_password, &TextField::returnPressed, this, &LoginForm::onSubmitClicked);
    connect(m_submit, &MaterialButton::clicked, this, &LoginForm::onSubmitClicked);
    connect(m_forgot, &MaterialButton::clicked, this, &LoginForm::forgotPasswordRequested);
    connect(m_createAccount, &MaterialButton::clicked, this, &LoginForm::createAccountRequested);
    connect(m_links, &QLabel::linkActivated, this, &LoginForm::openPolicy);
    // A corrected field drops its error at once.
    connect(m_email, &TextField::textEdited, this, [this] { m_email->setErrorText({}); });
    connect(m_password, &TextField::textEdited, this, [this] { m_password->setErrorText({}); });

    const LoginPreferences preferences = LoginPreferences::load();
    m_keepLoggedIn->setChecked(preferences.keepLoggedIn);
    if (preferences.rememberedEmail) {
        m_rememberEmail->setChecked(true);
        if (m_email->text().isEmpty())
            m_email->setText(*preferences.rememberedEmail);
    }
    loadPolicyAddresses();
}

QString LoginForm::statusMessage() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

bool LoginForm::validate()
{
    const bool emailValid = isValidEmail(m_email->text());
    m_email->setErrorText(emailValid ? QString() : QStringLiteral("Informe um e-mail válido"));
    const bool passwordValid = m_password->text().size() >= 6;
    m_password->setErrorText(passwordValid ? QString()
                                           : QStringLiteral("A senha tem no mínimo 6 caracteres"));
    return emailValid && passwordValid;
}

void LoginForm::onSubmitClicked()
{
    if (!m_submitting)
        submit();
}

QCoro::Task<void> LoginForm::submit()
{
    if (!validate())
        co_return;
    QPointer<LoginForm> self(this);
    setSubmitting(true);
    setStatus({}, false);
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    try {
        const bool online = co_await ConnectivityService::hasInternet();
        if (!self)
            co_return;
        if (!online) {
            setStatus(QStringLiteral("Sem conexão com a internet. Verifique sua conexão e tente "
                                     "novamente."),
                      true);
        } else {
            co_await m_auth.signInWithPassword(email, password);
            if (!self)
                co_return;
            LoginPreferences preferences;
            preferences.keepLoggedIn = m_keepLoggedIn->isChecked();
            preferences.useBiometrics = false;
            if (m_rememberEmail->isChecked())
                preferences.rememberedEmail = email;
            preferences.save();
        }
    } catch (...) {
        if (!self)
            co_return;
        setStatus(mapError(std::current_exception()).message(), true);
    }
    if (!self)
        co_return;
    setSubmitting(false);
    emit submitFinished();
}

void LoginForm::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_email, m_password, m_keepLoggedIn, m_rememberEmail,
                                          m_submit, m_forgot, m_createAccount, m_links})
        control->setEnabled(!submitting);
    m_submit->setText(submitting ? QString() : QStringLiteral("Entrar"));
    m_submitProgress->move((m_submit->width() - m_submitProgress->width()) / 2,
                           (m_submit->height() - m_submitProgress->height()) / 2);
    m_submitProgress->setVisible(submitting);
}

void LoginForm::setStatus(const QString &message, bool isError)
{
    m_statusIsError = isError;
    m_status->setText(message);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText,
                     QColor(isError ? AppColors::error : AppColors::onSurfaceVariant));
    m_status->setPalette(palette);
    m_status->setVisible(!message.isEmpty());
}

void LoginForm::openPolicy(const QString &which)
{
    AppPolicies::open(which == privacyLink ? m_addresses.privacyUrl : m_addresses.termsUrl);
}

QCoro::Task<void> LoginForm::loadPolicyAddresses()
{
    QPointer<LoginForm> self(this);
    try {
        const AccessConfigRepository repository;
        const PolicyAddresses addresses = co_await repository.policyAddresses();
        if (self)
            m_addresses = addresses;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("LoginForm: falha ao carregar URLs de política: %1")
                                  .arg(mapError(std::current_exception()).message());
    }
}
