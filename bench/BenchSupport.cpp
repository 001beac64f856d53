/*
 * Sets up the benchmarks' fixtures and synthetic inputs. BenchWorkbench fills the catalogue,
 * generates the database into its temporary folder, then builds a Workbench over the shared state,
 * binds every command and runs formLoad. LoadedTable unlocks that state and loads the table.
 * makeListing writes a large pseudo-random source listing, and useVariedEnglish rewrites the
 * English column with random phrases, copies and one-word variants.
 */
#include "BenchSupport.h"

#include "BenchData.h"
#include "commands/AllCommands.h"

#include <QFile>

namespace lng::bench {

BenchWorkbench::BenchWorkbench()
{
    state.catalogue.fill();
    generatedDatabase(dir.path());
    // The database is generated first, so it already exists in the folder when the workbench is
    // built over it.
    bench = std::make_unique<Workbench>(state, prompts, clipboard, dir.path());
    bindAllCommands(*bench);
    bench->formLoad();
}

LoadedTable::LoadedTable()
{
    state.IsUnlocked = true;
    bench->LoadTable();
}

QString makeListing(const QString &folder, unsigned callsPerThousand, unsigned first, unsigned count)
{
    const QString path = folder + QStringLiteral("/GhostSources.bin");
    QFile file(path);
    // If the file cannot be opened, an empty path comes back.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    static const char *const plain[] = {
        "    If Not IsNumeric(txtValue.Text) Then Exit Sub\r\n",
        "    Dim lngIndex As Long, strBuffer As String\r\n",
        "    For lngIndex = 1 To colItems.Count: Total = Total + colItems(lngIndex): Next\r\n",
        "    Call WriteLog(\"Measurement finished\", LOG_INFO)\r\n",
        "End Sub\r\n",
        "Private Sub cmdStart_Click()\r\n",
    };
    QByteArray chunk;
    unsigned seed = 12345;
    // The loop stops once the flushed bytes reach 200 MiB, so the file runs over it by at most one
    // chunk of just over 1 MiB.
    const qint64 target = 200LL * 1024 * 1024;
    qint64 written = 0;
    while (written < target) {
        // Fixed seed and constants, so every run writes the same listing.
        seed = seed * 1103515245u + 12345u;
        // pick is 0 to 999: with callsPerThousand 50, about one line in twenty is a call.
        const unsigned pick = (seed >> 16) % 1000;
        if (pick < callsPerThousand) {
            // With first 101 and count 9998, numbers run 101 to 10098, and the second call reaches
            // 10099.
            const unsigned number = first + (seed >> 8) % count;
            chunk += "    lblStatus.Caption = TXL(" + QByteArray::number(number) + ") & \": \" & TXL(" +
                     QByteArray::number(number + 1) + ")\r\n";
        } else {
            chunk += plain[pick % 6];
        }
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            written += chunk.size();
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

void useVariedEnglish(Sheet &table)
{
    std::vector<QString> words;
    static const char *const stems[] = {"save", "open", "close", "measure", "sensor", "file", "value", "calibrat", "connect",
                                        "print", "report", "limit", "channel", "device", "start", "stop", "delete", "select"};
    static const char *const endings[] = {"", "s", "ed", "ing", "ion", "er", "able", "ment"};
    for (const char *stem : stems) {
        for (const char *ending : endings) {
            // 18 stems × 8 endings × 20 variants give 2,880 words.
            for (int k = 0; k < 20; ++k)
                words.push_back(QString::fromLatin1(stem) + QString::fromLatin1(ending) + (k ? QString::number(k) : QString()));
        }
    }
    unsigned seed = 7;
    // The comma operator advances the seed, then yields its upper bits.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    for (int row = 1; row <= TableRows; ++row) {
        // kind is 0 to 119: 0 to 9 copies an earlier row (1 in 12), 10 to 21 alters one (1 in 10).
        // Rows 1 to 10 always get fresh text.
        const unsigned kind = next() % 120;
        QString text;
        if (row > 10 && kind < 10) {
            text = table.CellText(static_cast<int>(1 + next() % static_cast<unsigned>(row - 1)), EnglishColumn);
        } else if (row > 10 && kind < 22) {
            QStringList parts = table.CellText(static_cast<int>(1 + next() % static_cast<unsigned>(row - 1)), EnglishColumn).split(' ');
            parts[static_cast<qsizetype>(next() % static_cast<unsigned>(parts.size()))] = words[next() % words.size()];
            text = parts.join(' ');
        } else {
            // Fresh messages have 3 to 10 words.
            const unsigned length = 3 + next() % 8;
            for (unsigned i = 0; i < length; ++i)
                text += (i ? QStringLiteral(" ") : QString()) + words[next() % words.size()];
        }
        table.SetCellText(row, EnglishColumn, text);
    }
}

} // namespace lng::bench
