// The save file's round trip through the platform's own serializer (BinaryFormatter), for
// bench/SaveBench.cpp to compare with. Built as Assembly-CSharp.exe, so the classes are
// recorded under the library name the game's files carry, with the game's class and member
// names.
//
//   mono Assembly-CSharp.exe FILE [SECONDS]   loads the profile in FILE (written by the game),
//                                              then saves and loads it in a loop
//   mono Assembly-CSharp.exe --items N [SECONDS]   the same for a profile built here
//
// Prints "items N", "bytes N", "same_bytes true|false" (whether the serializer's own output
// equals FILE) and "us_per_round_trip X" (mean over SECONDS, default 2, after a warm-up).

using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

public enum UnlockType { None = 0, Gold = 1, Gem = 2, Ads = 3, All = 9999 }

[Serializable]
public class UserBase {
    public string id;
    public string email;
    public string name;
}

[Serializable]
public class UserAnalysic : UserBase {
    private int versionInstall;
    private int versionCurrent;
    private int session;
    private long totalPlay;
    private int totalWin;
    private int winStreak;
    private int loseStreak;
    private long totalTimePlay;
    private long totalAdInterstitial;
    private long totalAdRewarded;
    private string abTesting;
    private string source;
    private int totalSpinTime;
    private int remainSpinTime;
    private DateTime timeOnQuitSpinner = DateTime.MinValue;
    private string isGiftOpenedString = "";
    public bool[] isGiftOpened = new bool[3];
    private int currentTempSkinIndex = -1;
    private int currentTempBooster = -1;
    private int currentTempBrick = -1;

    public int Session { get { return session; } set { session = value; } }
}

[Serializable]
public class UserData : UserAnalysic {
    public bool didShownGDPRConsent;
    public int level;
    private string lastTimeUpdate;
    private string fistTimeOpen;
    private bool _isRemovedAds;
    public bool _isVip;
    private float _scaleCoin = 1;
    private long _limitedDateTime;
    public double limitedPassTimeCountDown;
    private int coin;
    public int totalCoinEarn;
    public int totalCoinSpend;
    private int diamond;
    public int totalDiamondEarn;
    public int totalDiamondSpend;
    private int star;
    public int totalStarEarn;
    public int totalStarSpend;
    private int totalPurchased;

    public int Coin { set { coin = value; } }
    public string LastTimeUpdate { set { lastTimeUpdate = value; } }
    public string FistTimeOpen { set { fistTimeOpen = value; } }
}

[Serializable]
public class SaveData {
    public string name;
    public string id;
    public int index;
    public string description;
    public UnlockType unlockType = UnlockType.Gem;
    public int unlockPrice = 1;
    public bool isUnlocked;
    public bool isSelected;
    public int count;
    public int countHit;
    public int unlockPay;
}

[Serializable]
public class GameData {
    public UserData user = new UserData();
    public List<SaveData> itemsIngame = new List<SaveData>();
}

public static class SavePeer {
    // The same profile as the benchmark's own, when no file is given.
    static GameData Build(int items) {
        var data = new GameData();
        data.user.level = 42;
        data.user.Coin = 12345;
        data.user.Session = 17;
        string now = DateTime.Now.ToString("MM/dd/yyyy HH:mm:ss", System.Globalization.CultureInfo.InvariantCulture);
        data.user.LastTimeUpdate = now;
        data.user.FistTimeOpen = now;
        for (int i = 0; i < items; ++i) {
            var item = new SaveData();
            item.id = "item_" + i;
            item.isUnlocked = true;
            item.isSelected = i == 0;
            item.count = i % 5;
            item.unlockPay = i % 3;
            data.itemsIngame.Add(item);
        }
        return data;
    }

    static byte[] Save(BinaryFormatter formatter, GameData data) {
        using (var stream = new MemoryStream()) {
            formatter.Serialize(stream, data);
            return stream.ToArray();
        }
    }

    static GameData Load(BinaryFormatter formatter, byte[] bytes) {
        using (var stream = new MemoryStream(bytes)) return (GameData)formatter.Deserialize(stream);
    }

    static int Main(string[] args) {
        try {
            if (args.Length < 1) {
                Console.Error.WriteLine("usage: Assembly-CSharp.exe FILE|--items N [SECONDS]");
                return 2;
            }
            var formatter = new BinaryFormatter();
            GameData data;
            byte[] original = null;
            int next = 1;
            if (args[0] == "--items") {
                data = Build(int.Parse(args[1]));
                next = 2;
            } else {
                original = File.ReadAllBytes(args[0]);
                data = Load(formatter, original);
            }
            double seconds = args.Length > next ? double.Parse(args[next], System.Globalization.CultureInfo.InvariantCulture) : 2;

            byte[] bytes = Save(formatter, data);
            for (int i = 0; i < 20; ++i) Load(formatter, Save(formatter, data));  // JIT and heap warm-up

            long rounds = 0;
            var watch = Stopwatch.StartNew();
            while (watch.Elapsed.TotalSeconds < seconds || rounds < 10) {
                GameData loaded = Load(formatter, Save(formatter, data));
                if (loaded.itemsIngame.Count != data.itemsIngame.Count) throw new Exception("the items did not come back");
                ++rounds;
            }
            double us = watch.Elapsed.TotalMilliseconds * 1000.0 / rounds;

            Console.WriteLine("items " + data.itemsIngame.Count);
            Console.WriteLine("bytes " + bytes.Length);
            if (original != null) {
                bool same = original.Length == bytes.Length;
                for (int i = 0; same && i < bytes.Length; ++i) same = original[i] == bytes[i];
                Console.WriteLine("same_bytes " + (same ? "true" : "false"));
            }
            Console.WriteLine("us_per_round_trip " + us.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
            return 0;
        } catch (Exception e) {
            Console.Error.WriteLine("save peer: " + e.Message);
            return 1;
        }
    }
}
