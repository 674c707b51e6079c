// Writes a few small dBASE tables as the starting corpus of dbase_table_fuzz:
// make_dbf_seeds FOLDER

#include "dbase_writer.h"

#include <QDir>

using namespace testdbf;
using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    TableSpec v1{version1Fields(),
                 {{{"1", "Heat", "Crime", "Al Pacino", "", "Michael Mann", "R", "1995", "170",
                    "Video World", "20040315", "T"}},
                  {{"2", "Ran"}, true},
                  {{"3", "\xC1\xF0\xE0\xF2", "", "", "", "", "", "", "", "", "00000000", "?"}}},
                 0x8B,
                 0xC9};
    TableSpec types{{{"C", 'C', 5},
                     {"N", 'N', 6, 2},
                     {"F", 'F', 8, 3},
                     {"D", 'D', 8},
                     {"L", 'L', 1},
                     {"M", 'M', 10}},
                    {{{"ab", "1.25", "-0.5", "19991231", "F", "         1"}}},
                    0x03,
                    0x65};
    const bool ok = writeFile(dir.filePath(u"version1.dbf"_s), dbaseTable(v1)) &&
                    writeFile(dir.filePath(u"types.dbf"_s), dbaseTable(types)) &&
                    writeFile(dir.filePath(u"empty.dbf"_s), dbaseTable({{{"A", 'C', 1}}, {}}));
    return ok ? 0 : 1;
}
