/*
 * Lays out the sign-in form top to bottom in one column. It then gives the submit button, status
 * line and the other controls to a FormAction, which runs the sign-in and reports its state.
 * submit validates and runs signIn through that FormAction. signIn checks connectivity, signs in
 * and saves the login preferences only after success. Saved preferences fill the check boxes and
 * e-mail at construction. The policy addresses start as the built-in ones and are replaced when
 * the public configuration loads.
 */
#include "features/auth/login_form.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/auth/access_form_page.h"
#include "features/auth/access_rules.h"
#include "shared/data/auth_repository.h"
#include "shared/errors/map_error.h"
#include "shared/repositories/app_config_repository.h"
#include "shared/services/app_policies.h"
#include "shared/services/connectivity_service.h"
#include "shared/services/login_preferences.h"
#include "shared/widgets/check_box.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 64;
// These are the href values of the two links, matched in openPolicy.
const QString privacyLink = QStringLiteral("privacy");
const QString termsLink = QStringLiteral("terms");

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
    const LabelFlags centredText = LabelFlag::WordWrap | LabelFlag::Centred;
    layout->addWidget(makeTextLabel(QStringLiteral("Vendimo"), TextStyle::HeadlineMedium,
                                    AppColors::onSurface, centredText, this));
    layout->addSpacing(4);
    layout->addWidget(makeTextLabel(QStringLiteral("Entre com o seu e-mail e senha."),
                                    TextStyle::BodyLarge, AppColors::onSurfaceVariant, centredText,
                                    this));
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
    // This is a default only; the saved preference below overwrites it.
    m_keepLoggedIn->setChecked(true);
    m_rememberEmail = new CheckBox(QStringLiteral("Lembrar meu e-mail"), this);
    layout->addWidget(m_keepLoggedIn);
    layout->addWidget(m_rememberEmail);

    m_status = new StatusMessage(AppColors::onSurfaceVariant, this);
    layout->addSpacing(8);
    layout->addWidget(m_status);
    layout->addSpacing(16);

    m_submit = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Entrar"), this);
    m_submit->setMinimumHeight(48);
    layout->addWidget(m_submit);

    layout->addSpacing(8);
    m_forgot = new MaterialButton(MaterialButton::Variant::Text,
                                  QStringLiteral("Esqueci minha senha"), this);
    m_createAccount
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Criar conta"), this);
    layout->addWidget(m_forgot, 0, Qt::AlignHCenter);
    layout->addWidget(m_createAccount, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    m_links = makeTextLabel(QStringLiteral("<a href=\"%1\">Política de Privacidade</a> · "
                                           "<a href=\"%2\">Termos de Uso</a>")
                                .arg(privacyLink, termsLink),
                            TextStyle::BodySmall, AppColors::onSurfaceVariant, centredText, this);
    m_links->setTextFormat(Qt::RichText);
    QPalette linkPalette = m_links->palette();
    linkPalette.setColor(QPalette::Link, QColor(AppColors::primary));
    m_links->setPalette(linkPalette);
    m_links->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(m_links);

    m_action = new FormAction(this);
    m_action->setMainButton(m_submit);
    m_action->setStatusLine(m_status);
    m_action->addControls(
        {m_email, m_password, m_keepLoggedIn, m_rememberEmail, m_forgot, m_createAccount, m_links});

    // Enter in the e-mail box moves to the password box; Enter in the password box submits.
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

    // Saved preferences override the defaults set above. The remembered e-mail fills the box only
    // when the box is still empty.
    const LoginPreferences preferences = LoginPreferences::load();
    m_keepLoggedIn->setChecked(preferences.keepLoggedIn);
    if (preferences.rememberedEmail) {
        m_rememberEmail->setChecked(true);
        if (m_email->text().isEmpty())
            m_email->setText(*preferences.rememberedEmail);
    }
    // This is not awaited: the form shows at once with the built-in addresses, and m_addresses
    // changes when the configuration arrives.
    loadPolicyAddresses();
}

QString LoginForm::statusMessage() const
{
    return m_status->message();
}

bool LoginForm::isStatusError() const
{
    return m_status->isError();
}

bool LoginForm::validate()
{
    // Both checks run into separate variables, so the password is marked even when the e-mail is
    // already invalid.
    const bool emailValid = AccessRules::apply(m_email, AccessRules::emailError(m_email->text()));
    const bool passwordValid
        = AccessRules::apply(m_password, AccessRules::passwordError(m_password->text()));
    return emailValid && passwordValid;
}

bool LoginForm::isSubmitting() const
{
    return m_action->isBusy();
}

void LoginForm::onSubmitClicked()
{
    if (!isSubmitting())
        submit();
}

QCoro::Task<void> LoginForm::submit()
{
    // A second press during a sign-in, or invalid fields, end here before any request is made.
    if (isSubmitting() || !validate())
        co_return;
    QPointer<LoginForm> self(this);
    // Named first: GCC 12 mishandles a capturing lambda inside a co_await expression.
    FormAction::Work work
        = [this, email = m_email->text().trimmed(), password = m_password->text()] {
              return signIn(email, password);
          };
    co_await m_action->run(std::move(work));
    // The form may have been destroyed while the sign-in ran, so the signal is emitted only if it
    // still exists.
    if (self)
        emit submitFinished();
}

QCoro::Task<void> LoginForm::signIn(QString email, QString password)
{
    QPointer<LoginForm> self(this);
    // A dead connection is told at once instead of after the request's time-out.
    if (!co_await ConnectivityService::hasInternet())
        throw offlineFailure();
    // Each await may outlive the form, and checking self stops before the repository or the check
    // boxes are used.
    if (!self)
        co_return;
    co_await m_auth.signInWithPassword(email, password);
    if (!self)
        co_return;
    // Preferences are written only when signInWithPassword returns without throwing, so a failed
    // attempt leaves the saved ones as they were. Biometrics are saved as off, and the e-mail is
    // stored only when its box is checked; unchecking the box saves no remembered e-mail.
    LoginPreferences preferences;
    preferences.keepLoggedIn = m_keepLoggedIn->isChecked();
    preferences.useBiometrics = false;
    if (m_rememberEmail->isChecked())
        preferences.rememberedEmail = email;
    preferences.save();
}

void LoginForm::openPolicy(const QString &which)
{
    // Any link other than privacyLink opens the terms address.
    AppPolicies::open(which == privacyLink ? m_addresses.privacyUrl : m_addresses.termsUrl);
}

QCoro::Task<void> LoginForm::loadPolicyAddresses()
{
    QPointer<LoginForm> self(this);
    try {
        // A load failure is only logged, and an empty result changes nothing, so the form keeps
        // the built-in addresses in both cases. self guards against a form destroyed before the
        // settings arrive.
        const AppConfigRepository repository;
        const std::optional<AppConfig> config = co_await repository.publicSettings();
        if (self && config)
            m_addresses = PolicyAddresses::fromConfig(*config);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("LoginForm: falha ao carregar URLs de política: %1")
                                  .arg(mapError(std::current_exception()).message());
    }
}
