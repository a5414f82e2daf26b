#include "features/auth/force_password_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/data/auth_repository.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 420;

QLabel *centredLabel(const QString &text, TextStyle style, QRgb color)
{
    auto *label = new QLabel(text);
    label->setFont(AppTypography::font(style));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
    return label;
}

} // namespace

ForcePasswordPage::ForcePasswordPage(AuthRepository &auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(AppColors::surface));
    setPalette(background);

    auto *form = new QWidget;
    form->setMaximumWidth(columnWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("password"), QColor(AppColors::primary), 64,
                                         devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(centredLabel(QStringLiteral("Defina sua senha"), TextStyle::HeadlineSmall,
                                   AppColors::onSurface));
    column->addSpacing(8);
    column->addWidget(centredLabel(QStringLiteral("Você entrou com uma senha temporária. Escolha "
                                                  "uma nova senha para continuar (mínimo de 6 "
                                                  "caracteres)."),
                                   TextStyle::BodyLarge, AppColors::onSurfaceVariant));
    column->addSpacing(24);

    m_password = new TextField(QStringLiteral("Nova senha"));
    m_password->setPasswordMode(true);
    m_confirmation = new TextField(QStringLiteral("Confirmar nova senha"));
    m_confirmation->setPasswordMode(true);
    column->addWidget(m_password);
    column->addSpacing(8);
    column->addWidget(m_confirmation);
    column->addSpacing(8);

    m_status = centredLabel(QString(), TextStyle::BodyMedium, AppColors::error);
    m_status->hide();
    column->addWidget(m_status);
    column->addSpacing(16);

    m_save
        = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Salvar nova senha"));
    m_save->setMinimumHeight(48);
    column->addWidget(m_save);
    m_saveProgress = new CircularProgress(m_save);
    m_saveProgress->setDiameter(20);
    m_saveProgress->setStrokeWidth(2.5);
    m_saveProgress->setColor(QColor(AppColors::onPrimary));
    m_saveProgress->resize(m_saveProgress->sizeHint());
    m_saveProgress->hide();
    column->addSpacing(8);
    m_otherAccount = new MaterialButton(MaterialButton::Variant::Text,
                                        QStringLiteral("Entrar com outra conta"));
    column->addWidget(m_otherAccount, 0, Qt::AlignHCenter);

    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    // Centred by stretches, not an alignment, so wrapped texts get their height.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(form, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_save, &MaterialButton::clicked, this, &ForcePasswordPage::onSaveClicked);
    connect(m_confirmation, &TextField::returnPressed, this, &ForcePasswordPage::onSaveClicked);
    connect(m_password, &TextField::returnPressed, this,
            [this] { m_confirmation->lineEdit()->setFocus(); });
    connect(m_otherAccount, &MaterialButton::clicked, this,
            &ForcePasswordPage::onOtherAccountClicked);
}

QString ForcePasswordPage::statusMessage() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

bool ForcePasswordPage::validate()
{
    // Passwords are taken as typed: a trailing space is part of them.
    const bool longEnough = m_password->text().size() >= 6;
    m_password->setErrorText(longEnough ? QString()
                                        : QStringLiteral("A senha tem no mínimo 6 caracteres"));
    const bool matches = m_confirmation->text() == m_password->text();
    m_confirmation->setErrorText(matches ? QString() : QStringLiteral("As senhas não conferem"));
    return longEnough && matches;
}

void ForcePasswordPage::onSaveClicked()
{
    if (!m_busy)
        submit();
}

QCoro::Task<void> ForcePasswordPage::submit()
{
    if (!validate())
        co_return;
    QPointer<ForcePasswordPage> self(this);
    setBusy(true);
    setStatus({});
    const QString password = m_password->text();
    QString failure;
    try {
        co_await m_auth.setPassword(password);
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    // A success usually replaces this page before we get here.
    if (!self)
        co_return;
    setStatus(failure);
    setBusy(false);
    emit submitFinished();
}

void ForcePasswordPage::onOtherAccountClicked()
{
    signOut();
}

QCoro::Task<void> ForcePasswordPage::signOut()
{
    QPointer<ForcePasswordPage> self(this);
    try {
        co_await m_auth.signOut();
    } catch (...) {
        if (self)
            setStatus(mapError(std::current_exception()).message());
    }
}

void ForcePasswordPage::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_password, m_confirmation, m_save, m_otherAccount})
        control->setEnabled(!busy);
    m_save->setText(busy ? QString() : QStringLiteral("Salvar nova senha"));
    m_saveProgress->move((m_save->width() - m_saveProgress->width()) / 2,
                         (m_save->height() - m_saveProgress->height()) / 2);
    m_saveProgress->setVisible(busy);
}

void ForcePasswordPage::setStatus(const QString &message)
{
    m_status->setText(message);
    m_status->setVisible(!message.isEmpty());
}
