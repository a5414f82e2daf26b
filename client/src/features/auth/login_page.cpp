#include "features/auth/login_page.h"

#include "app/theme/app_colors.h"
#include "features/auth/login_form.h"
#include "features/shell/placeholder_page.h"
#include "shared/navigation/navigator.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 420;

} // namespace

LoginPage::LoginPage(AuthRepository &auth, QWidget *parent)
    : Page(parent)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(AppColors::surface));
    setPalette(background);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    m_form = new LoginForm(auth, content);
    m_form->setMaximumWidth(columnWidth);
    // Centred by stretches, not an alignment, so wrapped texts get their height.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_form, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_form, &LoginForm::forgotPasswordRequested, this, &LoginPage::onForgotPassword);
    connect(m_form, &LoginForm::createAccountRequested, this, &LoginPage::onCreateAccount);
}

void LoginPage::onForgotPassword()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new PlaceholderPage(QStringLiteral("Recuperar senha")));
}

void LoginPage::onCreateAccount()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new PlaceholderPage(QStringLiteral("Criar conta")));
}
