// SPDX-License-Identifier: GPL-3.0-or-later
// File > Export as Web Page...: the catalog as one page to share, written safely, so that a
// failed write leaves the file that was there as it was.

#include "app/form1.h"
#include "catalog/safe_file.h"
#include "reports/html_catalog.h"

#include <QDir>

using namespace Qt::StringLiterals;

void Form1::exportWebPage() {
    if (webPageDialog.title.isEmpty())
        webPageDialog = {u"Web Pages(*.html)|*.html"_s, u"html"_s, u"Export as Web Page"_s,
                         QString()};
    const auto path = desktop().saveFileName(this, webPageDialog);
    if (!path)
        return;
    webPageDialog.fileName = *path;
    const reports::HtmlPage page =
        reports::buildHtmlCatalog(books, reports::defaultHtmlFields(), collation);
    if (const auto failure = catalog::writeWholeFile(*path, page.bytes)) {
        desktop().showMessage(this,
                              u"The web page could not be written to \"%1\": %2."_s.arg(
                                  QDir::toNativeSeparators(*path), *failure),
                              u"Export Failed"_s, MessageIcon::Warning);
    }
}
