// SPDX-License-Identifier: GPL-3.0-or-later
// The about view and the help file.

#include "app/controls.h"
#include "app/form1.h"
#include "app/user_guide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

// The labels and the back button are children of panel14, so showing or hiding the panel carries
// them all.
void Form1::buildAboutView() {
    panel14 = newPanel(client, u"panel14"_s, QRect(728, 120, 48, 72), false);
    // Gives each label its object name, place and window font at the given point size.
    const auto label = [&](const QString& name, const QString& text, const QRect& geometry,
                           qreal points) {
        auto* l = new QLabel(text, panel14);
        l->setObjectName(name);
        l->setGeometry(geometry);
        l->setFont(windowFont(points, true));
        return l;
    };
    label53 = label(u"label53"_s, u"Reelkeeper"_s, QRect(168, 64, 264, 40), 20);
    label52 = label(u"label52"_s, u"Version 2.0"_s, QRect(216, 112, 100, 23), 12);
    label51 =
        label(u"label51"_s, u"Reelkeeper: your home DVD catalogue"_s, QRect(32, 248, 416, 23), 12);
    button36 = new QPushButton(panel14);
    button36->setObjectName(u"button36"_s);
    button36->setGeometry(424, 280, 32, 23);
    button36->setFont(windowFont(12, true));
    button36->setIcon(QIcon(u":/icons/back.svg"_s));
    button36->setIconSize(QSize(28, 19));
    button36->setFlat(true);
    connect(button36, &QPushButton::clicked, this, [this] { button36_Click(); });
}

// The two other views are hidden first, so only the about panel is docked in front.
void Form1::menuItem22_Click() {
    resettextboxes();
    panel2->hide();
    panel8->hide();
    showDocked(panel14);
}

// The back button goes back through showhidetable, with the text boxes reset first.
void Form1::button36_Click() {
    resettextboxes();
    showhidetable();
}

void Form1::menuItem23_Click() {
    // MyPath is joined without a separator, so it must already end with one for the path to name a
    // file inside it.
    const QString path = MyPath + u"reelkeeper.chm"_s;
    // The help file wins when it exists; if no program can be started for it, a warning with its
    // native path is shown.
    if (QFileInfo::exists(path)) {
        desktop().openWithAssociatedProgram(
            this, QUrl::fromLocalFile(path), OpenWith::AssociatedProgram,
            {u"No program could be started to show the help file \""_s +
                 QDir::toNativeSeparators(path) + u"\"."_s,
             u"Help"_s, MessageIcon::Warning});
        return;
    }
    // Without a help file in the working directory, the guide that ships with the program
    // stands in; the shell would fail silently on a missing file, so say where we looked.
    const QString guide = app::findUserGuide(QCoreApplication::applicationDirPath());
    // An empty result means no user guide was found, so the call falls through to the message
    // below.
    if (!guide.isEmpty()) {
        desktop().openWithAssociatedProgram(
            this, QUrl::fromLocalFile(guide), OpenWith::Browser,
            {u"No web browser could be started to show the user guide. Open \""_s +
                 QDir::toNativeSeparators(guide) + u"\" in a web browser to read it."_s,
             u"Help"_s, MessageIcon::Information});
        return;
    }
    // Only the first place the guide is looked for is named, while the help path is shown as built
    // from MyPath.
    desktop().showMessage(
        this,
        u"The help file \""_s + path + u"\" was not found, nor the user guide (\""_s +
            app::userGuideLocations(QCoreApplication::applicationDirPath()).constFirst() +
            u"\")."_s,
        u"Help"_s, MessageIcon::Information);
}
