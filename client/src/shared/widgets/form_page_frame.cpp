/*
 * Builds a form page as one column: the app bar, then a centred progress indicator, then a hidden
 * scroll area holding the form. showForm hides the progress and shows the form.
 */
#include "shared/widgets/form_page_frame.h"

#include "shared/widgets/app_bar.h"
#include "shared/widgets/circular_progress.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

FormPageFrame FormPageFrame::build(QWidget *page, const QString &title, QWidget *form)
{
    FormPageFrame frame;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame.appBar = new AppBar(title, page);
    layout->addWidget(frame.appBar);

    frame.progress = new CircularProgress(page);
    // Both this and the scroll area take stretch 1. Only one is visible at a time, and a hidden
    // widget takes no room, so the visible one fills the space below the app bar.
    layout->addWidget(frame.progress, 1, Qt::AlignCenter);

    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(16, 16, 16, 24);
    // AlignTop keeps the form at the top instead of stretching it down the holder.
    holderLayout->addWidget(form, 1, Qt::AlignTop);
    scroll->setWidget(holder);
    scroll->hide();
    layout->addWidget(scroll, 1);
    frame.formArea = scroll;
    return frame;
}

void FormPageFrame::showForm() const
{
    progress->hide();
    formArea->show();
}
