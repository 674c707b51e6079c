// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Figures over the whole collection: totals, money spent per currency, purchases per year,
// the most frequent genres, studios, stores, stars and directors, and loans per borrower.
// One pass over the records; the window's statistics and reelkeeper-tool's "stats" show the
// same figures.

#include "catalog/data_set.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace reports {

// A value and the number of records (or loans) that hold it.
struct Tally {
    QString name;
    qsizetype count = 0;
    friend bool operator==(const Tally&, const Tally&) = default;
};

// The most frequent values of one field. Values are told apart as the count wizard tells
// them: trimmed and upper-cased by the culture, so "Drama", " drama" and "DRAMA" are one
// value, shown in its most frequent spelling. Blank fields hold no value.
struct TopValues {
    QList<Tally> top;        // most records first; equal counts in the culture's order
    qsizetype distinct = 0;  // values in all
    qsizetype elsewhere = 0; // records whose value is not among the top
    qsizetype blank = 0;     // records with the field blank
};

struct Spending {
    QString currency; // see Price::currency
    qint64 hundredths = 0;
    qsizetype dvds = 0;
    friend bool operator==(const Spending&, const Spending&) = default;
};

struct YearTally {
    int year = 0;
    qsizetype dvds = 0;
    friend bool operator==(const YearTally&, const YearTally&) = default;
};

struct BorrowerLoans {
    QString name;
    qsizetype loans = 0; // every loan, returned or not
    qsizetype out = 0;   // of them still out
    friend bool operator==(const BorrowerLoans&, const BorrowerLoans&) = default;
};

struct CollectionStats {
    // Totals.
    qsizetype dvds = 0;
    qsizetype studios = 0; // distinct studios the records name
    qsizetype stores = 0;  // distinct stores the records name
    qsizetype reviews = 0; // reviews with text
    qsizetype loans = 0;   // loans recorded, returned or not
    qsizetype loansOut = 0;
    // Open loans past their due date; unset while the catalog keeps no due dates.
    std::optional<qsizetype> overdue;

    // Money: the prices that read as prices, summed per currency (most records first); the
    // records without a price; the texts that are no price, with how many records hold each
    // (most first), and those records in all.
    QList<Spending> spent;
    qsizetype unpriced = 0;
    QList<Tally> notPrices;
    qsizetype notPriceCount = 0;

    // Purchases per year of "Purchase Date", oldest first; dates without a four-digit year.
    QList<YearTally> purchasesPerYear;
    qsizetype purchasesWithoutYear = 0;

    TopValues genres, topStudios, topStores, stars, directors;

    // Every borrower, most loans first; borrowers are told apart as values are (TopValues).
    QList<BorrowerLoans> borrowers;
};

struct StatsOptions {
    QLocale locale = QLocale(); // reads prices, tells values apart, orders equal counts
    qsizetype topCount = 10;
    // Whether an open loan (a "Loaned to" row whose "Returned" is "Still Out") is overdue.
    // Without it no overdue figure is made: the catalog's loans keep no due date of their own,
    // so whoever knows the due dates passes them in here.
    std::function<bool(const catalog::DataRow& loan)> isOverdue = {};
};

CollectionStats collectionStats(const catalog::DataSet& catalog, const StatsOptions& options = {});

// The year a typed date names: its first run of exactly four digits, if it is a plausible
// year (1800 to 2199), else none.
std::optional<int> yearOfDate(QStringView date);

// "USD 1,234.56 on 12 DVDs": one currency's spending, numbers in the culture's form.
QString spendingText(const Spending& spending, const QLocale& locale = QLocale());

// The figures as text to read, numbers in the culture's form, amounts with their currency.
QString statsText(const CollectionStats& stats, const QLocale& locale = QLocale());
// The figures as JSON for scripts: plain numbers, amounts in units with two decimals.
QByteArray statsJson(const CollectionStats& stats);

} // namespace reports
