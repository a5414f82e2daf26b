/*
 * Checks that normalizeSearchTerm turns user input into text that can sit inside a LIKE-style
 * pattern. Accents are removed, the wildcards _ and % are escaped with a backslash, and characters
 * from filter syntax become spaces before trimming. stripDiacritics is checked letter by letter
 * against its table.
 */
#include "shared/utils/search_text.h"

#include "support/test_main.h"

#include <QCoreApplication>

class SearchTextTest : public QObject
{
    Q_OBJECT

private slots:
    void normalizeSearchTermMakesSafePatternText_data();
    void normalizeSearchTermMakesSafePatternText();
    void stripDiacriticsMapsEveryTableLetter();
};

void SearchTextTest::normalizeSearchTermMakesSafePatternText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accents and wildcards") << QStringLiteral("Ação_100%")
                                           << QStringLiteral("Acao\\_100\\%");
    // "(", "," and ")" each become a space. The comma and the space after it leave two spaces
    // between the words, and the outer spaces are trimmed.
    QTest::newRow("filter syntax becomes spaces and is trimmed")
        << QStringLiteral("(arroz, feijão)") << QStringLiteral("arroz  feijao");
    // The apostrophe and the backslash become spaces rather than being escaped.
    QTest::newRow("backslash and apostrophe") << QStringLiteral("d'água\\x")
                                              << QStringLiteral("d agua x");
    QTest::newRow("plain text untouched") << QStringLiteral("Coca 2L") << QStringLiteral("Coca 2L");
    // A combining acute accent after a plain letter is dropped.
    QTest::newRow("combining accent") << QStringLiteral("Cafe\u0301") << QStringLiteral("Cafe");
    QTest::newRow("empty") << QString() << QString();
}

void SearchTextTest::normalizeSearchTermMakesSafePatternText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(normalizeSearchTerm(input), expected);
}

void SearchTextTest::stripDiacriticsMapsEveryTableLetter()
{
    QCOMPARE(stripDiacritics(QStringLiteral("ÀÁÂÃÄÅàáâãäåÈÉÊËèéêëÌÍÎÏìíîï")),
             QStringLiteral("AAAAAAaaaaaaEEEEeeeeIIIIiiii"));
    QCOMPARE(stripDiacritics(QStringLiteral("ÒÓÔÕÖòóôõöÙÚÛÜùúûüçÇÑñÝý")),
             QStringLiteral("OOOOOoooooUUUUuuuucCNnYy"));
    // Letters outside the table stay as they are.
    QCOMPARE(stripDiacritics(QStringLiteral("ßøÿ€")), QStringLiteral("ßøÿ€"));
}

VENDIMO_TEST_MAIN(SearchTextTest, QCoreApplication)
#include "search_text_test.moc"
