#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// Colour roles a list row may give its trailing figure and its status chips: the neutral
// on-surface colours, or one of the scheme's accents (a debt in the error colour, a promotion
// in the tertiary one), or the fixed warning orange and success green the scheme lacks.
enum class ListTone { Neutral, Primary, Secondary, Tertiary, Error, Warning, Success };

// A small status label shown on a row ("Estoque baixo", "Promoção").
struct ListChip
{
    QString text;
    ListTone tone = ListTone::Neutral;

    friend bool operator==(const ListChip &, const ListChip &) = default;
};

// A small icon button at the end of a row ("Editar", "Excluir"); `key` comes back when it is
// pressed. The tooltip is also its accessible name.
struct ListAction
{
    QString key;
    QString iconName;
    QString toolTip;
    // Neutral paints the icon grey; an accent tells its state (a switch that is on, in green).
    ListTone tone = ListTone::Neutral;

    friend bool operator==(const ListAction &, const ListAction &) = default;
};

// A small round mark on the lower right corner of a row's picture: a white icon on a circle of
// the tone's colour (Neutral is grey), so a row's kind reads before its text.
struct ListBadge
{
    QString iconName;
    ListTone tone = ListTone::Neutral;

    friend bool operator==(const ListBadge &, const ListBadge &) = default;
};

// One row of a long list, as a page hands it over: what the row says and shows, and an opaque
// id that comes back when the row is activated. A row shows a picture (by storage path, loaded
// later) or else an icon of the Material font, or neither.
struct ListItem
{
    enum class PictureShape { Circle, Rounded };

    QVariant id;
    QString title;
    QString subtitle;
    // Neutral keeps the subtitle's usual grey.
    ListTone subtitleTone = ListTone::Neutral;
    QString trailingText;
    ListTone trailingTone = ListTone::Neutral;
    // A figure that no longer counts (a cancelled sale's total, a reversed amount) is drawn grey and struck through.
    bool trailingStruckOut = false;
    QString iconName;
    // Neutral paints the icon grey on the tonal shape; an accent paints it in the tone's colour
    // on a light wash of it (money in green, money out red).
    ListTone iconTone = ListTone::Neutral;
    QString picturePath;
    PictureShape pictureShape = PictureShape::Rounded;
    // An empty icon name shows no badge.
    ListBadge pictureBadge;
    QList<ListChip> chips;
    QList<ListAction> actions;
};

Q_DECLARE_METATYPE(ListItem)
