#pragma once

#include <QProxyStyle>

// Fusion with the few answers the Material look needs changed. Fusion draws the same on every
// platform and follows the palette, which the theme sets explicitly.
class AppStyle : public QProxyStyle
{
    Q_OBJECT

public:
    AppStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
