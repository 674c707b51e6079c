#include "app/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

struct FilterPair {
    QString label;
    QString pattern;
};

QList<FilterPair> filterPairs(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QList<FilterPair> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        pairs.append({parts[i], parts[i + 1]});
    return pairs;
}

QString qtNameFilter(const FilterPair& pair) {
    const QString shown = u'(' + pair.pattern + u')';
    if (pair.label.trimmed().endsWith(shown))
        return pair.label;
    return pair.label + u" ("_s + pair.pattern + u')';
}

QString initialPath(const FileDialogSettings& settings) {
    if (settings.fileName.isEmpty())
        return QDir::currentPath();
    return settings.fileName;
}

QString patternOfNameFilter(const FileDialogSettings& settings, const QString& nameFilter) {
    for (const FilterPair& pair : filterPairs(settings.filter)) {
        if (qtNameFilter(pair) == nameFilter)
            return pair.pattern;
    }
    return QString();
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

QString withDefaultExtension(const QString& path, const QString& chosenPattern,
                             const QString& defaultExtension) {
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // "*.dvd" names one extension; "*.*", "*" or a list of patterns do not.
    QString extension = defaultExtension;
    if (chosenPattern.startsWith(u"*."_s) && !chosenPattern.contains(u';') &&
        !chosenPattern.mid(2).contains(u'*') && !chosenPattern.mid(2).contains(u'?'))
        extension = chosenPattern.mid(2);
    if (extension.isEmpty())
        return path;
    return path + u'.' + extension;
}

bool QtDesktop::askYesNo(QWidget* parent, const QString& text, const QString& caption) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void QtDesktop::showMessage(QWidget* parent, const QString& text, const QString& caption,
                            MessageIcon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    box.exec();
}

std::optional<QString> QtDesktop::openFileName(QWidget* parent,
                                               const FileDialogSettings& settings) {
    const QString path = QFileDialog::getOpenFileName(parent, settings.title, initialPath(settings),
                                                      qtNameFilters(settings.filter).join(u";;"_s));
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> QtDesktop::saveFileName(QWidget* parent,
                                               const FileDialogSettings& settings) {
    // The dialog asks before replacing an existing file; the extension is added by us, so a
    // name typed without one is checked again once it has it.
    QString chosenFilter;
    const QString typed =
        QFileDialog::getSaveFileName(parent, settings.title, initialPath(settings),
                                     qtNameFilters(settings.filter).join(u";;"_s), &chosenFilter);
    if (typed.isEmpty())
        return std::nullopt;
    const QString path = withDefaultExtension(typed, patternOfNameFilter(settings, chosenFilter),
                                              settings.defaultExtension);
    if (path != typed && QFileInfo::exists(path) &&
        !askYesNo(parent,
                  QFileInfo(path).fileName() + u" already exists.\nDo you want to replace it?"_s,
                  settings.title.isEmpty() ? u"Save As"_s : settings.title))
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

bool QtDesktop::openWithAssociatedProgram(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QDateTime QtDesktop::now() const {
    return QDateTime::currentDateTime();
}

QString QtDesktop::reportFolder() const {
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!local.isEmpty())
        return QDir::toNativeSeparators(local);
    return QDir::toNativeSeparators(QDir(QDir::currentPath()).rootPath());
}
