/*
 * Builds the notices sheet and fills it from the repository. load() clears the body, shows a
 * spinner and awaits the repository through guardLoad. It then rebuilds the body as an error view
 * with retry, an empty message, or an announcement card followed by one card per queued notice.
 * dismiss() awaits the repository's dismissal, reloads, and reports the new pending count through
 * the callback. Each rebuild goes through clearBody, which keeps m_cardTitles in step with the
 * cards. Every coroutine re-checks a QPointer after each await because the sheet can be destroyed
 * while it waits.
 */
#include "features/notifications/notifications_sheet.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/notifications/data/notifications_repository.h"
#include "shared/errors/map_error.h"
#include "shared/services/load_guard.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/card.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Draws the 24 px icon at the screen's pixel ratio. Top alignment keeps it level with the first
// line of a wrapped title.
QLabel *iconLabel(const QString &name, QRgb color, qreal ratio)
{
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(name, QColor(color), 24, ratio));
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

} // namespace

// The heading stays outside the scroll area, so only m_body, the layout inside the scrolled
// content, is emptied and refilled by load.
NotificationsSheet::NotificationsSheet(std::shared_ptr<NotificationsRepository> repository,
                                       std::function<void(int)> onCountChanged, QWidget *parent)
    : QWidget(parent)
    , m_repository(std::move(repository))
    , m_onCountChanged(std::move(onCountChanged))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(makeTextLabel(QStringLiteral("Notificações"), TextStyle::TitleLarge,
                                    AppColors::onSurface, LabelFlag::WordWrap));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport width, and the horizontal bar is off, so word-wrapped
    // labels wrap instead of widening the sheet.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    scroll->setWidget(content);
    // Both the viewport and the content are transparent, so the sheet's own background shows
    // behind the cards.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
}

NotificationsSheet *
NotificationsSheet::showModal(QWidget *context, std::shared_ptr<NotificationsRepository> repository,
                              std::function<void(int)> onCountChanged)
{
    // The sheet is created without a parent and handed to BottomSheet at 0.75. load() runs only
    // after it is shown, and its task is not awaited.
    auto *sheet = new NotificationsSheet(std::move(repository), std::move(onCountChanged));
    BottomSheet::showModal(context, sheet, 0.75);
    sheet->load();
    return sheet;
}

QStringList NotificationsSheet::cardTitles() const
{
    return m_cardTitles;
}

// takeAt(0) removes widgets and stretch spacers alike until the layout is empty. Widgets go
// through deleteLater because the clicked retry or close button may be one of them and is still
// inside its own signal. The layout item itself is deleted at once.
void NotificationsSheet::clearBody()
{
    m_cardTitles.clear();
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// The equal stretches above and below centre the message vertically in the scroll area.
void NotificationsSheet::showMessage(const QString &text)
{
    QLabel *label = makeTextLabel(text, TextStyle::BodyLarge, AppColors::onSurfaceVariant,
                                  LabelFlag::WordWrap | LabelFlag::Centred);
    m_body->addStretch(1);
    m_body->addWidget(label);
    m_body->addStretch(1);
}

// The repository is copied into a local shared_ptr so it stays alive across the await even if the
// sheet is destroyed. m_loading stays true from here until the reply arrives.
QCoro::Task<void> NotificationsSheet::load()
{
    QPointer<NotificationsSheet> self(this);
    const std::shared_ptr<NotificationsRepository> repository = m_repository;
    m_loading = true;
    clearBody();
    auto *progress = new CircularProgress;
    progress->setDiameter(40);
    m_body->addStretch(1);
    m_body->addWidget(progress, 0, Qt::AlignHCenter);
    m_body->addStretch(1);

    std::optional<NotificationsData> notices;
    QString failure;
    try {
        // Any exception, including one from guardLoad, becomes a text through mapError. In that
        // case notices stays empty.
        notices = co_await guardLoad(repository->load());
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    // If the sheet was destroyed while waiting, nothing on it may be touched.
    if (!self)
        co_return;
    m_loading = false;
    // A failed load leaves no count, so a later dismiss() reports nothing rather than a stale
    // number.
    m_pendingCount = notices ? std::optional<int>(notices->pendingCount()) : std::nullopt;
    // This removes the spinner and the two stretches added before the await.
    clearBody();

    // A failure is checked before emptiness. Its retry button calls onRetry, which starts a fresh
    // load.
    if (!failure.isEmpty()) {
        m_body->addWidget(new LoadErrorView(failure, [this] { onRetry(); }));
    } else if (!notices || (!notices->hasStatic() && notices->queue.isEmpty())) {
        // This covers both a result with no value and a result with neither an announcement nor
        // queue entries.
        showMessage(QStringLiteral("Nenhuma notificação."));
    } else {
        const qreal ratio = devicePixelRatioF();
        // The announcement card comes first, and "Comunicado" is recorded as its title, so
        // cardTitles lists it before the notices.
        if (notices->hasStatic()) {
            auto *card = new Card(Card::Variant::Filled);
            card->setContainerColor(QColor(AppColors::secondaryContainer));
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(16, 16, 16, 16);
            row->setSpacing(12);
            row->addWidget(
                iconLabel(QStringLiteral("push_pin"), AppColors::onSecondaryContainer, ratio));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(4);
            texts->addWidget(makeTextLabel(QStringLiteral("Comunicado"), TextStyle::TitleMedium,
                                           AppColors::onSecondaryContainer, LabelFlag::WordWrap));
            texts->addWidget(makeTextLabel(*notices->announcement, TextStyle::BodyMedium,
                                           AppColors::onSecondaryContainer, LabelFlag::WordWrap));
            row->addLayout(texts, 1);
            m_body->addWidget(card);
            m_cardTitles << QStringLiteral("Comunicado");
        }
        // One outlined card per entry, in queue order. std::as_const keeps the loop from detaching
        // the list.
        for (const AppNotification &notice : std::as_const(notices->queue)) {
            auto *card = new Card(Card::Variant::Outlined);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(16, 12, 8, 12);
            row->setSpacing(12);
            row->addWidget(iconLabel(QStringLiteral("notifications"), AppColors::primary, ratio));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(4);
            texts->addWidget(makeTextLabel(notice.title, TextStyle::TitleMedium,
                                           AppColors::onSurface, LabelFlag::WordWrap));
            // A notice with an empty body gets only its title line, with no blank label.
            if (!notice.body.isEmpty())
                texts->addWidget(makeTextLabel(notice.body, TextStyle::BodyMedium,
                                               AppColors::onSurfaceVariant, LabelFlag::WordWrap));
            row->addLayout(texts, 1);
            auto *close = new IconButton(QStringLiteral("close"));
            close->setToolTip(QStringLiteral("Retirar notificação"));
            close->setProperty("notificationId", notice.id);
            // The id is copied out of the notice so the lambda does not refer into the coroutine's
            // local result.
            const QString id = notice.id;
            // The connection uses the sheet as its context, so it is dropped if the sheet goes
            // away before the click.
            connect(close, &IconButton::clicked, this, [this, id] { onDismissClicked(id); });
            row->addWidget(close, 0, Qt::AlignTop);
            m_body->addWidget(card);
            m_cardTitles << notice.title;
        }
        // The trailing stretch keeps the cards packed at the top when they are shorter than the
        // viewport.
        m_body->addStretch(1);
    }
    // Emitted after every outcome (error, empty or cards) but not when the sheet was destroyed
    // during the load.
    emit loaded();
}

// The load is started without awaiting it. Its clearBody removes the error view whose button led
// here, deferred by deleteLater.
void NotificationsSheet::onRetry()
{
    load();
}

void NotificationsSheet::onDismissClicked(const QString &notificationId)
{
    dismiss(notificationId);
}

// The id is taken by value because a coroutine must own its arguments across suspension, and a
// reference could dangle.
QCoro::Task<void> NotificationsSheet::dismiss(QString notificationId)
{
    QPointer<NotificationsSheet> self(this);
    const std::shared_ptr<NotificationsRepository> repository = m_repository;
    QString failure;
    try {
        co_await repository->dismiss(notificationId);
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    if (!self)
        co_return;
    // On failure the list stays as shown: there is no reload and no count callback, only a snack
    // bar.
    if (!failure.isEmpty()) {
        SnackBar::showMessage(this, failure);
        co_return;
    }
    // The reload is awaited so m_pendingCount holds the count after the dismissal. If the reload
    // fails the count is empty, and the callback below is skipped.
    co_await load();
    // The sheet is checked again because the awaited load can outlive it. An empty callback is
    // allowed.
    if (self && m_pendingCount && m_onCountChanged)
        m_onCountChanged(*m_pendingCount);
}
