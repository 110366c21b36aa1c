/*
 * Checks the message one start of the program sends another to hand over files. DecodeOpenRequest
 * sorts received bytes into Incomplete, Complete or Refused, and fills the path list only when the
 * request is complete. EncodeOpenRequest builds those bytes from a path list, or gives nothing
 * when they would be too large. Going by the rows below, a request is "RHEOMARK-OPEN", a blank, a
 * decimal body length and a newline, followed by that many bytes of NUL-ended UTF-8 absolute .gag
 * paths. The round-trip test ties the two together: what is encoded must decode to the same paths,
 * and every shorter prefix of it must read as incomplete.
 */
#include "core/openrequest.h"
#include "testsupport.h"

#include <QTest>

// What a second start sends the running program, and what the running
// program takes from whoever connects.

class TestOpenRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PinTestLocale(); }

    void decodeOpenRequest_data();
    void decodeOpenRequest();
    void encodedRequestsReadBack_data();
    void encodedRequestsReadBack();
    void requestTooLargeIsNotMade();
};

void TestOpenRequest::decodeOpenRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("paths");

    const int incomplete = int(RequestState::Incomplete);
    const int complete = int(RequestState::Complete);
    const int refused = int(RequestState::Refused);
    const QByteArray big = QByteArray::number(MaxOpenRequestBytes + 1);

    // The body length counts the NULs: "/g/a.gag" with its NUL is 9 bytes and "/g/B 2.GAG" with
    // its NUL is 11, so 20; with the 17-byte header that makes 37. The size is passed to
    // QByteArray because its plain char-pointer constructor would stop at the first NUL.
    QTest::newRow("two paths") << QByteArray("RHEOMARK-OPEN 20\n/g/a.gag\0/g/B 2.GAG\0", 37) << complete
                               << QStringList{"/g/a.gag", "/g/B 2.GAG"};
    // A length of 0 with no body is a complete request that carries no paths.
    QTest::newRow("no paths: come forward") << QByteArray("RHEOMARK-OPEN 0\n") << complete << QStringList();
    // ö takes two bytes in UTF-8, so the announced length is 13, not 12.
    QTest::newRow("non-ASCII path") << QByteArray("RHEOMARK-OPEN 13\n/g/J\xc3\xb6rg.gag\0", 30) << complete
                                    << QStringList{QString::fromUtf8("/g/J\xc3\xb6rg.gag")};
    QTest::newRow("header so far") << QByteArray("RHEOMARK-OP") << incomplete << QStringList();
    QTest::newRow("body so far") << QByteArray("RHEOMARK-OPEN 20\n/g/a.g") << incomplete << QStringList();
    QTest::newRow("another program") << QByteArray("GET / HTTP/1.0\r\n") << refused << QStringList();
    // A run of digits with no newline is refused at once rather than waited on as incomplete.
    QTest::newRow("endless header") << QByteArray("RHEOMARK-OPEN 1111111111111111111111111111")
                                    << refused << QStringList();
    // A length above MaxOpenRequestBytes is refused from the header alone, before any body
    // arrives.
    QTest::newRow("more than allowed") << "RHEOMARK-OPEN " + big + "\n" << refused << QStringList();
    QTest::newRow("negative length") << QByteArray("RHEOMARK-OPEN -5\n") << refused << QStringList();
    // The length must be plain digits: a sign or a leading zero is refused even though the body
    // matches it.
    QTest::newRow("length with a sign") << QByteArray("RHEOMARK-OPEN +9\n/g/a.gag\0", 26) << refused
                                        << QStringList();
    QTest::newRow("length with a leading zero") << QByteArray("RHEOMARK-OPEN 09\n/g/a.gag\0", 26) << refused
                                                << QStringList();
    QTest::newRow("byte-order mark before the path")
        << QByteArray("RHEOMARK-OPEN 12\n\xef\xbb\xbf/g/a.gag\0", 29) << refused << QStringList();
    QTest::newRow("a path into the program's resources") << QByteArray("RHEOMARK-OPEN 10\n:/g/a.gag\0", 27)
                                                         << refused << QStringList();
    // The bytes past the announced 9 are refused, not kept for a following request.
    QTest::newRow("more than announced") << QByteArray("RHEOMARK-OPEN 9\n/g/a.gag\0/g/b.gag\0", 34) << refused
                                         << QStringList();
    // The 8 bytes hold the path but no closing NUL, so a body that ends mid-path is refused.
    QTest::newRow("path not ended") << QByteArray("RHEOMARK-OPEN 8\n/g/a.gag") << refused << QStringList();
    QTest::newRow("relative path") << QByteArray("RHEOMARK-OPEN 6\na.gag\0", 22) << refused << QStringList();
    // An absolute path is still refused unless it names a .gag file; the .GAG row above shows the
    // ending is matched in any letter case.
    QTest::newRow("not a layout file") << QByteArray("RHEOMARK-OPEN 12\n/etc/passwd\0", 29) << refused
                                       << QStringList();
    QTest::newRow("empty path") << QByteArray("RHEOMARK-OPEN 10\n/g/a.gag\0\0", 27) << refused << QStringList();
    QTest::newRow("not UTF-8") << QByteArray("RHEOMARK-OPEN 10\n/g/\xff\xfe.gag\0", 27) << refused
                               << QStringList();
}

void TestOpenRequest::decodeOpenRequest()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    QFETCH(QStringList, paths);
    QStringList decoded;
    // decoded starts empty, so the refused and incomplete rows check that no path was added.
    QCOMPARE(int(DecodeOpenRequest(bytes, &decoded)), state);
    QCOMPARE(decoded, paths);
}

void TestOpenRequest::encodedRequestsReadBack_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("none") << QStringList();
    QTest::newRow("one") << QStringList{"/g/weir.gag"};
    QTest::newRow("blanks, capitals, non-ASCII")
        << QStringList{"/My Gages/weir 1.GAG", QString::fromUtf8("/home/j\xc3\xb6rg/Pegel \xc3\x84.gag")};
}

void TestOpenRequest::encodedRequestsReadBack()
{
    QFETCH(QStringList, paths);
    const std::optional<QByteArray> request = EncodeOpenRequest(paths);
    QVERIFY(request);
    // Starting from a non-empty list shows that a complete decode replaces the list's content
    // rather than appending to it.
    QStringList decoded{QStringLiteral("untouched")};
    QCOMPARE(DecodeOpenRequest(*request, &decoded), RequestState::Complete);
    QCOMPARE(decoded, paths);
    // Arriving in pieces, it is incomplete until its last byte.
    for (qsizetype cut = 0; cut < request->size(); ++cut)
        QCOMPARE(DecodeOpenRequest(request->left(cut), nullptr), RequestState::Incomplete);
}

void TestOpenRequest::requestTooLargeIsNotMade()
{
    // Each path is 3 + 1000 + 4 = 1007 ASCII characters, so 1008 bytes with its NUL.
    const QString path = QStringLiteral("/g/") + QString(1000, QLatin1Char('w')) + QStringLiteral(".gag");
    QStringList paths;
    // The loop stops at the most 1008-byte paths that fit in MaxOpenRequestBytes; one more path
    // must make EncodeOpenRequest give no request.
    while ((paths.size() + 1) * (path.size() + 1) <= MaxOpenRequestBytes)
        paths << path;
    QVERIFY(EncodeOpenRequest(paths));
    paths << path;
    QVERIFY(!EncodeOpenRequest(paths));
}

QTEST_GUILESS_MAIN(TestOpenRequest)
#include "tst_openrequest.moc"
