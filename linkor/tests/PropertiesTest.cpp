// Saved properties, their keys and defaults, and the change notification.
#include "LinkFixture.h"

#include <QSignalSpy>

using linkor::MapPropertyBag;
using linkor::VrConf;

TEST(VrConfProperties, EmptySavedDataGivesTheDefaults)
{
    VrConf conf;
    MapPropertyBag bag;
    conf.ReadProperties(bag);
    EXPECT_EQ(conf.ConfPort(), 1);
    EXPECT_EQ(conf.DataBase(), QString());
    EXPECT_EQ(conf.DirCentral(), 1);
    EXPECT_FALSE(conf.TcpIp());
    EXPECT_EQ(conf.Ip(), QString());
    EXPECT_EQ(conf.Port(), 0);
    EXPECT_FALSE(conf.Modem());
    EXPECT_EQ(conf.Telefono(), QString());
    EXPECT_EQ(conf.SeqAT(), QString("ATDT"));
}

TEST(VrConfProperties, NewInstanceSavesOnlyWhatDiffersFromTheDefaults)
{
    VrConf conf;
    MapPropertyBag bag;
    conf.WriteProperties(bag);
    // Only the four fields whose constructor value differs from its key's default are written.
    // ConfPort starts at 1, which is its default, so no ConfPort key appears.
    const QVariantMap expected{{"DirCentral", 0}, {"Ip", "127.0.0.1"}, {"Port", 1000}, {"SeqAT", ""}};
    EXPECT_EQ(bag.values, expected);

    VrConf loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.DirCentral(), 0);
    EXPECT_EQ(loaded.Ip(), QString("127.0.0.1"));
    EXPECT_EQ(loaded.Port(), 1000);
    EXPECT_EQ(loaded.SeqAT(), QString(""));
    // The bag has no ConfPort key, so the read gives the default 1.
    EXPECT_EQ(loaded.ConfPort(), 1);

    // The bag still holds SeqAT "" from the first write. Setting the default "ATDT" makes the next
    // write leave no SeqAT key at all, rather than keep the old one.
    loaded.setSeqAT("ATDT");
    loaded.WriteProperties(bag);
    EXPECT_FALSE(bag.values.contains("SeqAT"));
    VrConf again;
    again.ReadProperties(bag);
    // With the key gone, the read falls back to the default again.
    EXPECT_EQ(again.SeqAT(), QString("ATDT"));
}

TEST(VrConfProperties, RoundTripThroughASettingsFile)
{
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/host.ini", QSettings::IniFormat);
    // The bag reads and writes its keys under this group of the INI file.
    linkor::SettingsPropertyBag bag(settings, "Transferencia/VrConf1");
    VrConf conf;
    conf.setConfPort(4);
    conf.setDataBase(dir.path() + "/Config/Hotel.tmp");
    conf.setDirCentral(12);
    conf.setTcpIp(true);
    conf.setIp("192.168.1.20");
    conf.setPort(40001);
    conf.setModem(true);
    // A value with a comma and spaces must come back whole from the INI format.
    conf.setTelefono("0,912 345 678");
    conf.setSeqAT("ATDP");
    conf.WriteProperties(bag);
    // Flushes the file before a second QSettings object reads it.
    settings.sync();

    QSettings reread(dir.path() + "/host.ini", QSettings::IniFormat);
    linkor::SettingsPropertyBag bag2(reread, "Transferencia/VrConf1");
    VrConf loaded;
    loaded.ReadProperties(bag2);
    EXPECT_EQ(loaded.ConfPort(), 4);
    EXPECT_EQ(loaded.DataBase(), dir.path() + "/Config/Hotel.tmp");
    EXPECT_EQ(loaded.DirCentral(), 12);
    EXPECT_TRUE(loaded.TcpIp());
    EXPECT_EQ(loaded.Ip(), QString("192.168.1.20"));
    EXPECT_EQ(loaded.Port(), 40001);
    EXPECT_TRUE(loaded.Modem());
    EXPECT_EQ(loaded.Telefono(), QString("0,912 345 678"));
    EXPECT_EQ(loaded.SeqAT(), QString("ATDP"));
}

TEST(VrConfProperties, AFailingKeyStopsTheReadingThere)
{
    VrConf conf;
    MapPropertyBag bag;
    // Keys are read in a fixed order: ConfPort and DataBase come before DirCentral, and Ip after
    // it. The value 70000 makes DirCentral fail with Overflow.
    bag.values = {{"ConfPort", 2}, {"DataBase", "a.vr7"}, {"DirCentral", 70000}, {"Ip", "10.0.0.1"}};
    EXPECT_EQ(hostErrorNumber([&] { conf.ReadProperties(bag); }), varnel::HostError::Overflow);
    EXPECT_EQ(conf.ConfPort(), 2);
    EXPECT_EQ(conf.DataBase(), QString("a.vr7"));
    // The failed key keeps the constructor's 0, not its default 1.
    EXPECT_EQ(conf.DirCentral(), 0);           // unchanged
    EXPECT_EQ(conf.Ip(), QString("127.0.0.1")); // not reached
}

TEST(VrConfProperties, EveryPutNotifiesButARefusedOne)
{
    VrConf conf;
    // Each PropertyChanged emission is recorded with its arguments. Argument 0 is the property's
    // name.
    QSignalSpy spy(&conf, &VrConf::PropertyChanged);
    // Even a put that leaves the value as it was sends the notification.
    conf.setDirCentral(0); // the value it already holds
    conf.setDataBase("x");
    conf.setTcpIp(false);
    conf.setIp("h");
    conf.setPort(65535);
    conf.setModem(false);
    conf.setTelefono("1");
    conf.setSeqAT("AT");
    conf.setConfPort(2);
    QStringList names;
    for (const auto &args : spy)
        names << args.at(0).toString();
    EXPECT_EQ(names, QStringList({"DirCentral", "DataBase", "TcpIp", "Ip", "Port", "Modem", "Telefono",
                                  "SeqAT", "ConfPort"}));
    spy.clear();

    // A ConfPort of 0 is refused with InvalidPortNumber, and the value stays at 2.
    EXPECT_EQ(hostErrorNumber([&] { conf.setConfPort(0); }), varnel::HostError::InvalidPortNumber);
    EXPECT_EQ(conf.ConfPort(), 2);
    // Port accepted 65535 above. Here -1 and anything past 65535 are refused with Overflow and
    // keep 65535.
    for (int bad : {-1, 65536, 100000}) {
        EXPECT_EQ(hostErrorNumber([&] { conf.setPort(bad); }), varnel::HostError::Overflow) << bad;
        EXPECT_EQ(conf.Port(), 65535);
    }
    // Refused puts send no notification.
    EXPECT_EQ(spy.count(), 0);
}
