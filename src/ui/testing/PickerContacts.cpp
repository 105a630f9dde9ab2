#include "testing/PickerContacts.h"

#include <QCoreApplication>

#include <iterator>

namespace murmela {
namespace {

const char* const kFirst[] = {"Sam", "Alex", "Maria", "Dana", "Jamal", "Ana", "Kai", "Lara", "Omar", "Tara"};
const char* const kLast[] = {"Rivera", "Chen", "Okafor", "Lindqvist", "Moreau", "Haddad", "Novak", "Kim", "Silva"};

// Names as a vCard folder of a Japanese, Chinese, Arabic or Russian user
// gives them, and Latin names with emoji.
const char16_t* const kOther[] = {
    u"佐藤 花子",   u"王伟",   u"محمد علي",  u"Анна Иванова",    u"Sam 🌸",
    u"鈴木 一郎",   u"李娜",   u"فاطمة حسن", u"Дмитрий Смирнов", u"Mom ❤️",
    u"高橋 さくら", u"张静 🎉", u"Лена Kim",  u"نور 😊",           u"田中 Yuki",
};

}  // namespace

QList<ContactSummary> pickerContacts(int count, int otherPercent) {
  QList<ContactSummary> contacts;
  contacts.reserve(count);
  for (int i = 0; i < count; ++i) {
    // Row i is in other scripts when its place in every hundred falls below the share.
    const bool other = (i * 37) % 100 < otherPercent;
    QString name;
    if (other) {
      name = QString::fromUtf16(kOther[(i / 3) % std::size(kOther)]);
    } else {
      name = QStringLiteral("%1 %2").arg(QString::fromLatin1(kFirst[i % std::size(kFirst)]),
                                         QString::fromLatin1(kLast[(i / 10) % std::size(kLast)]));
      if (i % 20 == 7) name += QStringLiteral(" Ruiz");
    }
    name += QStringLiteral(" %1").arg(i);
    contacts.append({.handle = QStringLiteral("+1555%1").arg(1'000'000 + i),
                     .displayName = name,
                     .messageCount = 40 + (i * 37) % 9000,
                     .firstMessage = Date::fromUnix(1'600'000'000.0 + i),
                     .lastMessage = Date::fromUnix(1'700'000'000.0 + i)});
  }
  return contacts;
}

void settleEvents() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

}  // namespace murmela
