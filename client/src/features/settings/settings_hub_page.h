#pragma once

#include "features/settings/settings_hub_tiles.h"
#include "features/shell/shell_access.h"
#include "shared/navigation/page.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class HubCountsRepository;
class HubTileCard;
class QGridLayout;
class QWidget;

// The "Mais" destination: a grid of cards leading to the organization's registers, each shown
// only to those allowed to use it, some with a live count. Counts reload whenever the user
// returns from a page opened over the hub.
class SettingsHubPage : public Page
{
    Q_OBJECT

public:
    // Makes the page a card opens, or nothing for a card that has none.
    using PageFactory = std::function<QWidget *(const HubTile &)>;

    // Without a repository the hub counts over the program's backend client; without a factory
    // it opens the program's pages.
    explicit SettingsHubPage(ShellAccess access,
                             std::shared_ptr<HubCountsRepository> counts = nullptr,
                             PageFactory pages = nullptr, QWidget *parent = nullptr);
    ~SettingsHubPage() override;

    QList<HubTileCard *> cards() const { return m_cards; }
    // The shown count of a key, or -1 while it is unknown.
    qint64 shownCount(const QString &key) const;

    // Opens the card's page over the hub, and reloads the counts once it closes.
    QCoro::Task<void> open(HubTile tile);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadCountsIfKeysChanged();
    QCoro::Task<void> loadCounts(QStringList keys, quint64 generation);
    void layOutCards();

    ShellAccess m_access;
    std::shared_ptr<HubCountsRepository> m_counts;
    PageFactory m_pages;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<HubTileCard *> m_cards;
    QStringList m_requestedKeys;
    quint64 m_generation = 0;
};

// A hub card: the icon above, the title at the bottom, the subtitle beside the count pill.
class HubTileCard : public QWidget
{
    Q_OBJECT

public:
    explicit HubTileCard(HubTile tile, QWidget *parent = nullptr);

    const HubTile &tile() const { return m_tile; }
    // A negative count hides the pill.
    void setCount(qint64 count);
    qint64 count() const { return m_count; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    HubTile m_tile;
    qint64 m_count = -1;
    bool m_hovered = false;
};
