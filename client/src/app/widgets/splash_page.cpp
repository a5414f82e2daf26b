/*
 * Builds the waiting page. The constructor loads the splash picture, styles a white progress
 * circle and a centred message label with a dark halo, and stacks them between two equal stretches
 * so the pair sits in the vertical middle. paintEvent draws the picture over the whole widget on
 * every paint, and the child widgets paint on top of it. message and setMessage only pass through
 * to the label, and progress hands out the circle so callers can drive it.
 */
#include "app/widgets/splash_page.h"

#include "app/app_assets.h"
#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/text_label.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int progressDiameter = 48;
constexpr qreal progressStroke = 5.0;
constexpr int messageGap = 24;

} // namespace

SplashPage::SplashPage(const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_picture(AppAssets::pixmap(AppAssets::splashPicture))
    , m_progress(new CircularProgress(this))
    , m_message(new QLabel(message, this))
{
    m_progress->setDiameter(progressDiameter);
    m_progress->setStrokeWidth(progressStroke);
    m_progress->setColor(Qt::white);

    QFont font = AppTypography::font(TextStyle::BodyMedium);
    font.setPixelSize(14);
    m_message->setFont(font);
    m_message->setAlignment(Qt::AlignCenter);
    setTextColor(m_message, Qt::white);
    // A soft dark halo keeps white text readable over the light parts of the picture.
    auto *shadow = new QGraphicsDropShadowEffect(m_message);
    // An alpha of 0.54 × 255 = 137.7, which rounds to 138.
    shadow->setColor(QColor(0, 0, 0, qRound(0.54 * 255)));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(8);
    m_message->setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    // The two stretches, each of factor 1, split the spare height evenly, so the circle and its
    // text stay centred whatever the window's height.
    layout->addStretch(1);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    layout->addSpacing(messageGap);
    layout->addWidget(m_message);
    layout->addStretch(1);
}

QString SplashPage::message() const
{
    return m_message->text();
}

void SplashPage::setMessage(const QString &message)
{
    m_message->setText(message);
}

CircularProgress *SplashPage::progress() const
{
    return m_progress;
}

void SplashPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // When the picture failed to load, the brand colour fills the page so the white circle and
    // text still have a dark ground.
    if (m_picture.isNull())
        painter.fillRect(rect(), QColor(AppColors::onPrimaryFixedVariant));
    m_picture.paint(painter, rect());
}
