#include "media/Browser.h"

#include "core/NumberText.h"
#include "media/DriveList.h"
#include "media/FileList.h"
#include "media/FolderList.h"
#include "media/MediaKind.h"
#include "settings/Settings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace quorvid {

Browser::Browser(const BrowserControls &controls, const Settings &settings, QObject *parent)
    : QObject(parent)
    , c_(controls)
    , settings_(settings)
{
    connect(c_.Combo1, &QComboBox::activated, this, [this] { applyFilterEntry(); });
    c_.Combo1->installEventFilter(this);
    connect(c_.Text1, &QLineEdit::returnPressed, this, &Browser::applyTypedPattern);
    connect(c_.File1, &FileList::pathChanged, this, &Browser::onFolderChanged);
    connect(c_.File1, &FileList::patternChanged, this, &Browser::onPatternChanged);
    connect(c_.Dir1, &FolderList::pathChanged, this, [this] { c_.File1->setPath(c_.Dir1->path()); });
}

void Browser::selectFilterEntry(int index)
{
    if (index < 0 || index >= FilterCount)
        return;
    c_.Combo1->setCurrentIndex(index);
    applyFilterEntry();
}

void Browser::applyFilterEntry()
{
    int index = c_.Combo1->currentIndex();
    if (index < 0)
        index = 0;
    if (index >= FilterCount)
        return;
    const QString pattern = filterPattern(index, settings_.IncludeDat, userPattern_);
    c_.File1->setPattern(pattern);
    c_.Text1->setText(pattern);
    c_.Text1->setCursorPosition(0);
}

void Browser::applyTypedPattern()
{
    const QString typed = c_.Text1->text();
    c_.File1->setPattern(typed);
    c_.Label6->setText(Str(c_.File1->count()));
    if (c_.Combo1->currentIndex() == UserFilterIndex)
        userPattern_ = typed;
}

void Browser::onFolderChanged()
{
    if (searchRunning_)
        return;
    c_.File1->show();
    c_.List1->hide();
    searchListShown_ = 0;
    onPatternChanged();
}

void Browser::onPatternChanged()
{
    const int entries = c_.File1->count();
    updateMiddleButtons(entries);
    if (entries > 0)
        c_.File1->setCurrentRow(0);
    c_.Label6->setText(Str(entries));
}

void Browser::updateMiddleButtons(int entries)
{
    for (QAbstractButton *button : {c_.SSCommand2, c_.SSCommand8, c_.SSCommand10, c_.SSCommand11})
        button->setEnabled(entries > 0);
}

bool Browser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == c_.Combo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyFilterEntry();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvid
