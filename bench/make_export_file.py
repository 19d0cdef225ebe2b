#!/usr/bin/python3
"""Data for bench_gui_export: a FIXED file of N records of 10 fields and its layout.

    make_export_file.py N DIR [--hidden | --shared]

writes DIR/config/FIXED_export.ini (one layout of 10 fields: codes with leading
zeros, an 18-digit account, Chinese names in every third record, a date, three
amounts with 2 and 4 decimals, a flag and a memo that is often empty) and
DIR/EXPORT_20240102.TXT (GB18030, CRLF, 137 bytes a record). With --hidden every
fifth name ends with a full-width blank, which the table does not show (for
bench_gui_import: the import must keep it). With --shared no record has a value of
its own: accounts from 2,000, names from 40 (half of them ending with a full-width
blank), volumes from 50, every other field alike (a file of trades of few
accounts). Standard library only.
"""

import os
import random
import sys

LAYOUT = """[EXPORT_*.TXT|V1.0]
filedescribe=导出基准数据
encoding=GB18030
fieldlengthtype=0
fieldcount=10
datarowbeginindex=2
endignorerow=0
1=C,12,0,基金账号,FundAcct
2=C,18,0,交易账号,TradeAcct
3=C,6,0,基金代码,FundCode
4=C,20,0,客户名称,CustName
5=A,8,0,确认日期,CfmDate
6=N,16,2,确认份额,CfmVol
7=N,16,2,确认金额,CfmAmount
8=N,10,4,单位净值,NAV
9=C,1,0,收费方式,ShareClass
10=C,30,0,备注,Memo
"""

NAMES = ["张三", "李四有限公司", "王五", "赵六理财账户"]


def field(text, length, codec="gb18030"):
    data = text.encode(codec)
    if len(data) > length:
        raise ValueError(text)
    return data + b" " * (length - len(data))


def record(i, hidden=False):
    name = NAMES[i % len(NAMES)] if i % 3 == 0 else "CUST%08d" % i
    if hidden and i % 5 == 0:
        name += "\u3000"
    memo = "" if i % 4 else "REMARK %d" % i
    parts = [
        field("%012d" % (i * 7 % 10 ** 12), 12),
        field("%018d" % (i * 7919 % 10 ** 18), 18),
        field("%06d" % (i % 1000), 6),
        field(name, 20),
        field("2024%02d%02d" % (i % 12 + 1, i % 28 + 1), 8),
        ("%016d" % (i * 12345 % 10 ** 16)).encode("ascii"),
        ("%016d" % (i * 99991 % 10 ** 13)).encode("ascii"),
        ("%010d" % (10000 + i % 30000)).encode("ascii"),
        field("AB"[i % 2], 1),
        field(memo, 30),
    ]
    return b"".join(parts)


SHARED_NAMES = ["客户%02d" % k + ("\u3000" if k % 2 else "") for k in range(40)]


def shared_record(rnd):
    account = rnd.randrange(2000)
    parts = [
        field("%012d" % (account * 7919 + 100000), 12),
        field("%018d" % (account * 104729), 18),
        field("000001", 6),
        field(SHARED_NAMES[rnd.randrange(40)], 20),
        field("20240102", 8),
        ("%016d" % (rnd.randrange(50) * 100000)).encode("ascii"),
        ("%016d" % 0).encode("ascii"),
        ("%010d" % 10000).encode("ascii"),
        field("A", 1),
        field("REMARK", 30),
    ]
    return b"".join(parts)


def main(argv):
    hidden = "--hidden" in argv[1:]
    shared = "--shared" in argv[1:]
    argv = [a for a in argv if a not in ("--hidden", "--shared")]
    if len(argv) != 3:
        sys.exit(__doc__)
    count, folder = int(argv[1]), argv[2]
    os.makedirs(os.path.join(folder, "config"), exist_ok=True)
    with open(os.path.join(folder, "config", "FIXED_export.ini"), "w", encoding="utf-8") as ini:
        ini.write(LAYOUT)
    path = os.path.join(folder, "EXPORT_20240102.TXT")
    with open(path, "wb") as out:
        out.write("导出基准数据\r\n".encode("gb18030"))
        block = 50000
        rnd = random.Random(20240102)
        for start in range(0, count, block):
            end = min(count, start + block)
            if shared:
                out.write(b"".join(shared_record(rnd) + b"\r\n" for _ in range(start, end)))
            else:
                out.write(b"".join(record(i, hidden) + b"\r\n" for i in range(start, end)))
    print(path)


if __name__ == "__main__":
    main(sys.argv)
