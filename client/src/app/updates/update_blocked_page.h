#pragma once

#include <QWidget>

class MaterialButton;
class QLabel;

// The page shown instead of everything else when the installed version is below the published
// minimum. There is no way past it: only the download button.
class UpdateBlockedPage : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateBlockedPage(const QString &downloadLink, QWidget *parent = nullptr);

    // Null when no download link is published.
    MaterialButton *downloadButton() const { return m_downloadButton; }
    // Non-null when no download link is published.
    QLabel *missingLinkLabel() const { return m_missingLink; }

private:
    MaterialButton *m_downloadButton = nullptr;
    QLabel *m_missingLink = nullptr;
};
