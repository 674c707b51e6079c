// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop.h"

#include "app/opener.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// One label and pattern taken from a filter string such as "Catalogs|*.dvd|All files|*.*".
struct FilterPair {
    QString label;
    QString pattern;
};

// Elements are taken in pairs, and an odd element at the end is dropped: "A|*.a|B" gives one pair,
// and an empty filter gives none.
QList<FilterPair> filterPairs(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QList<FilterPair> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        pairs.append({parts[i], parts[i + 1]});
    return pairs;
}

// Builds the "Label (pattern)" form of a name filter. The label "Catalogs (*.dvd)" with pattern
// "*.dvd" is kept as it is, and "All files" with "*.*" becomes "All files (*.*)".
QString qtNameFilter(const FilterPair& pair) {
    const QString shown = u'(' + pair.pattern + u')';
    if (pair.label.trimmed().endsWith(shown))
        return pair.label;
    return pair.label + u" ("_s + pair.pattern + u')';
}

// With no file name, the dialog starts in the working directory.
QString initialPath(const FileDialogSettings& settings) {
    if (settings.fileName.isEmpty())
        return QDir::currentPath();
    return settings.fileName;
}

// Maps a chosen name filter back to its pattern by rebuilding each name the same way. If nothing
// matches, it returns an empty pattern, for which extensionForPattern gives the default extension.
QString patternOfNameFilter(const FileDialogSettings& settings, const QString& nameFilter) {
    for (const FilterPair& pair : filterPairs(settings.filter)) {
        if (qtNameFilter(pair) == nameFilter)
            return pair.pattern;
    }
    return QString();
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::None:
        break;
    }
    // MessageIcon::None leaves the switch and gets no icon.
    return QMessageBox::NoIcon;
}

void showMessageBox(QWidget* parent, const QString& text, const QString& caption,
                    MessageIcon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(boxIcon(icon));
    // Runs modally and returns once the box is dismissed.
    box.exec();
}

} // namespace

QStringList qtNameFilters(const QString& filter) {
    QStringList names;
    for (const FilterPair& pair : filterPairs(filter))
        names.append(qtNameFilter(pair));
    return names;
}

QStringList filterPatterns(const QString& filter) {
    QStringList patterns;
    for (const FilterPair& pair : filterPairs(filter))
        patterns.append(pair.pattern);
    return patterns;
}

// For example, "*.dvd" gives "dvd". For "*.*", the part after "*." is "*", so the default is used;
// "*.dvd;*.xml" and an empty pattern also give the default.
QString extensionForPattern(const QString& chosenPattern, const QString& defaultExtension) {
    // "*.dvd" names one extension; "*.*", "*" or a list of patterns do not.
    if (chosenPattern.startsWith(u"*."_s) && !chosenPattern.contains(u';') &&
        !chosenPattern.mid(2).contains(u'*') && !chosenPattern.mid(2).contains(u'?'))
        return chosenPattern.mid(2);
    return defaultExtension;
}

void setUpSaveDialog(QFileDialog& dialog, const FileDialogSettings& settings) {
    // The toolkit's own dialog adds the extension before it asks about replacing a file; a
    // desktop's native one would ask about the name as typed, and the completed name would
    // replace a file unasked.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!settings.title.isEmpty())
        dialog.setWindowTitle(settings.title);
    dialog.setNameFilters(qtNameFilters(settings.filter));
    // settings is captured by copy because the connection below lives as long as the dialog, which
    // can outlive the caller's settings. The dialog is also the connection's context, so its own
    // reference never outlives it.
    const auto suffixFor = [&dialog, settings](const QString& nameFilter) {
        dialog.setDefaultSuffix(extensionForPattern(patternOfNameFilter(settings, nameFilter),
                                                    settings.defaultExtension));
    };
    // filterSelected fires only when the user picks a filter, so the suffix for the filter chosen
    // at the start is set here.
    suffixFor(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    const QFileInfo start(initialPath(settings));
    // "/home/u/films.dvd" opens in "/home/u" with "films.dvd" filled in; with no name, the dialog
    // opens in the working directory itself.
    if (settings.fileName.isEmpty()) {
        dialog.setDirectory(start.absoluteFilePath());
    } else {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
}

namespace {

// A question whose only answers are its buttons. A message box would take Escape or its close
// button for No, and "No" to "Do you wish to save changes?" throws the changes away.
class YesNoBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Escape matches Cancel; it is accepted here so that it never reaches the message box's own
    // escape handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // The close button is refused until a button has been clicked; the close that follows a click
    // goes through as usual.
    void closeEvent(QCloseEvent* event) override {
        if (!clickedButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

} // namespace

bool QtDesktop::askYesNo(QWidget* parent, const QString& text, const QString& caption,
                         SafeAnswer safe) {
    YesNoBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // The safe answer is the default button, the one that Enter chooses.
    box.setDefaultButton(safe == SafeAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.exec();
    // The result is true only for a click on Yes.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

int QtDesktop::askChoice(QWidget* parent, const QString& text, const QString& caption,
                         const QStringList& buttons, int defaultButton, int cancelButton) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> added;
    // Only the button at cancelButton gets RejectRole, which makes it the box's cancel answer.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        added.append(box.addButton(buttons[i], i == cancelButton ? QMessageBox::RejectRole
                                                                 : QMessageBox::ActionRole));
    // value() gives null for an index out of range, e.g. -1, which leaves the box with no default
    // button or no escape button.
    box.setDefaultButton(qobject_cast<QPushButton*>(added.value(defaultButton)));
    box.setEscapeButton(added.value(cancelButton));
    box.exec();
    const qsizetype chosen = added.indexOf(box.clickedButton());
    // If no added button was clicked, the cancel index is returned, e.g. 2 for {"Save", "Discard",
    // "Cancel"} with cancelButton 2.
    return chosen >= 0 ? int(chosen) : cancelButton;
}

void QtDesktop::showMessage(QWidget* parent, const QString& text, const QString& caption,
                            MessageIcon icon) {
    showMessageBox(parent, text, caption, icon);
}

std::optional<QString> QtDesktop::openFileName(QWidget* parent,
                                               const FileDialogSettings& settings) {
    // The name filters are joined with ";;" as the dialog expects; an empty path means the dialog
    // was cancelled.
    const QString path = QFileDialog::getOpenFileName(parent, settings.title, initialPath(settings),
                                                      qtNameFilters(settings.filter).join(u";;"_s));
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> QtDesktop::saveFileName(QWidget* parent,
                                               const FileDialogSettings& settings) {
    QFileDialog dialog(parent);
    setUpSaveDialog(dialog, settings);
    // The result is an absolute path with the platform's separators, like openFileName's.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}

void QtDesktop::openWithAssociatedProgram(QWidget* parent, const QUrl& url, OpenWith with,
                                          const OpenFailure& failure) {
    // xdg-open is asked rather than the toolkit, which counts a started xdg-open as success
    // and so never hears that no program could show the file.
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // Browser uses the command that browserCommand builds from the environment; anything else goes
    // to xdg-open with the local path, or with the URL text when it is not a local file.
    const QStringList command =
        with == OpenWith::Browser
            ? app::browserCommand(url, QProcessEnvironment::systemEnvironment())
            : QStringList{u"xdg-open"_s, target};
    // The parent, or the application when there is none, is passed as the context for
    // startWatched.
    QObject* context = parent ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    // The failure callback shows a message only when failure.text is set; an empty text makes a
    // failure silent.
    app::startWatched(command, context, [parent, failure] {
        if (!failure.text.isEmpty())
            showMessageBox(parent, failure.text, failure.caption, failure.icon);
    });
}

QDateTime QtDesktop::now() const {
    return QDateTime::currentDateTime();
}

std::optional<int> QtDesktop::askNumber(QWidget* parent, const QString& text,
                                        const QString& caption, int value, int minimum,
                                        int maximum) {
    bool confirmed = false;
    // Steps by 1 within minimum and maximum; cancelling leaves confirmed false and gives nullopt.
    const int number =
        QInputDialog::getInt(parent, caption, text, value, minimum, maximum, 1, &confirmed);
    return confirmed ? std::optional<int>(number) : std::nullopt;
}

// In the desktop's place for each user's settings: ~/.config/Reelkeeper/Reelkeeper.conf.
QVariant QtDesktop::setting(const QString& key, const QVariant& fallback) const {
    // Each call opens its own QSettings under the same organization and application names, so
    // setSetting's writes are read back here.
    return QSettings(u"Reelkeeper"_s, u"Reelkeeper"_s).value(key, fallback);
}

void QtDesktop::setSetting(const QString& key, const QVariant& value) {
    QSettings(u"Reelkeeper"_s, u"Reelkeeper"_s).setValue(key, value);
}

QString QtDesktop::reportFolder() const {
    // Falls back to the root of the working directory's file system when the platform names no
    // writable data folder.
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!local.isEmpty())
        return QDir::toNativeSeparators(local);
    return QDir::toNativeSeparators(QDir(QDir::currentPath()).rootPath());
}
