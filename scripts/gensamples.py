#!/usr/bin/python3
"""Sample data files for Tavrello, built from the shipped layouts in config/.

    gensamples.py                    write the small samples into <repo>/samples/
    gensamples.py --out DIR          write them into DIR instead
    gensamples.py --big-ofd N OUT    write one OFD file of N records to OUT, for
                                     the benchmarks: transaction confirmations
                                     (type 04, 500-byte records), or with
                                     --section 05 share balances (128 bytes);
                                     --duplicates K sends every K-th record twice
                                     (its key repeats the record before it)
    gensamples.py --big-csv N OUT    N rows of the fund NAV CSV layout (NAV_*.CSV)
    gensamples.py --big-fixed N OUT  N records of the BANKSHARE_*.TXT FIXED layout
    gensamples.py --big-dbf N OUT    N records of the QUOTE*.DBF table layout;
                                     --maturity-date adds a second date field
                                     (DQRQ, a different day in each record)
    --plant N=TEXT                   with --big-*: record N (1-based) shows TEXT
                                     in its Summary (OFD), customer name (FIXED),
                                     fund name (CSV) or ZQJC (DBF); repeatable
    gensamples.py --templates [DIR]  write the template sets of the OFD test-file
                                     generator into DIR (default <repo>/config/template)
    --config DIR                     read the layouts from DIR (default <repo>/config)

Every record is encoded from the field list of the layout it belongs to, so the
samples always match the shipped INI files. Standard library only; the DBF
sample needs python3-dbf and is skipped (with a note) when it is missing.
"""

import argparse
import os
import sys
from decimal import Decimal

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OFD_CODEC = "gb18030"
CRLF = b"\r\n"


# ---------------------------------------------------------------- INI reading
# A small reader that follows the rules the program's INI reader applies to our
# layout files: ";" outside quotes starts a comment, double quotes are removed,
# and an unquoted "," turns a value into a list.

def _split_value(raw):
    items, current, quoted, seen_comma = [], [], False, False
    for ch in raw:
        if ch == '"':
            quoted = not quoted
            continue
        if not quoted and ch == ";":
            break
        if not quoted and ch == ",":
            items.append("".join(current).strip())
            current = []
            seen_comma = True
            continue
        current.append(ch)
    items.append("".join(current).strip())
    return items if seen_comma else items[0]


def read_ini(path):
    groups = {}
    group = None
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                group = groups.setdefault(line[1:-1], {})
                continue
            if group is None or "=" not in line:
                continue
            key, value = line.split("=", 1)
            group[key.strip()] = _split_value(value.strip())
    return groups


class Field:
    def __init__(self, ftype, length, decimals, describe, name):
        self.type = ftype
        self.length = int(length)
        self.decimals = int(decimals)
        self.describe = describe
        self.name = name


def fixed_fields(group, count):
    """Field list of an OFD or FIXED layout group (type,length,decimals,describe,name)."""
    fields = []
    for i in range(1, count + 1):
        items = group[str(i)]
        name = items[4] if len(items) > 4 else ""
        fields.append(Field(items[0], items[1], items[2], items[3], name))
    return fields


def ofd_layout(config_dir, version, section):
    groups = read_ini(os.path.join(config_dir, "OFD_%s.ini" % version))
    group = groups[section]
    return fixed_fields(group, int(group["COUNT"]))


# ---------------------------------------------------------- record encoding

def encode_field(field, value, codec):
    """Bytes of one value in a fixed-width field, exactly field.length long."""
    if field.type == "N":
        # None stands for zero; an empty text leaves the field blank.
        if value == "":
            return b" " * field.length
        text = "0" if value is None else str(value)
        number = Decimal(text)
        negative = number < 0
        scaled = int((abs(number) * (Decimal(10) ** field.decimals)).to_integral_value())
        digits = str(scaled)
        width = field.length - (1 if negative else 0)
        if len(digits) > width:
            raise ValueError("%s: %s does not fit %d bytes" % (field.name, text, field.length))
        data = (("-" if negative else "") + digits.rjust(width, "0")).encode("ascii")
    else:
        data = ("" if value is None else str(value)).encode(codec)
        if len(data) > field.length:
            raise ValueError("%s: %r is longer than %d bytes" % (field.name, value, field.length))
        data = data + b" " * (field.length - len(data))
    return data


def encode_record(fields, values, codec):
    return b"".join(encode_field(f, values.get(f.name), codec) for f in fields)


# --------------------------------------------------------------- OFD files

def ofd_header(version, sender, receiver, date, ftype, names, record_count):
    lines = ["OFDCFDAT", version, sender, receiver, date, "000", ftype, sender, receiver,
             "%03d" % len(names)]
    lines += names
    lines.append("%08d" % record_count)
    return CRLF.join(line.encode(OFD_CODEC) for line in lines) + CRLF


def write_ofd(path, version, sender, receiver, date, ftype, fields, records, names=None):
    names = names if names is not None else [f.name for f in fields]
    with open(path, "wb") as out:
        out.write(ofd_header(version, sender, receiver, date, ftype, names, len(records)))
        for record in records:
            out.write(record if isinstance(record, bytes) else encode_record(fields, record, OFD_CODEC))
            out.write(CRLF)
        out.write(b"OFDCFEND" + CRLF)


# ------------------------------------------------------------ sample data

PEOPLE = [
    ("张三", "0", "110101199001011234", "北京市西城区金融大街1号", "100033", "13800000001"),
    ("李四", "0", "310101198502023456", "上海市浦东新区世纪大道100号", "200120", "13900000002"),
    ("王五", "0", "440301197803035678", "广东省深圳市福田区深南大道2000号", "518000", "13700000003"),
]
FUNDS = [
    ("000001", "样例成长混合", "02", Decimal("1.2345"), Decimal("2.3456")),
    ("000002", "样例稳健债券", "01", Decimal("1.0521"), Decimal("1.4830")),
    ("000003", "样例货币A", "03", Decimal("1.0000"), Decimal("1.0000")),
    ("000004", "样例沪深300指数", "04", Decimal("0.9876"), Decimal("1.1024")),
]
DATE = "20240102"


def account_applications():
    rows = []
    for i, (name, cert_type, cert_no, address, post, mobile) in enumerate(PEOPLE, 1):
        rows.append({
            "AppSheetSerialNo": "001%s%06d" % (DATE, i), "TransactionDate": DATE,
            "TransactionTime": "09%02d00" % (10 + i), "BusinessCode": "001", "DistributorCode": "001",
            "BranchCode": "0101", "TransactionAccountID": "001000000%05d" % i,
            "IndividualOrInstitution": "1", "InvestorName": name, "CertificateType": cert_type,
            "CertificateNo": cert_no, "Address": address, "PostCode": post, "MobileTelNo": mobile,
            "EmailAddress": "investor%d@example.com" % i, "Summary": "网上开户",
        })
    return rows


def account_confirmations():
    rows = []
    for i, (name, cert_type, cert_no, _addr, _post, _mobile) in enumerate(PEOPLE, 1):
        rows.append({
            "AppSheetSerialNo": "001%s%06d" % (DATE, i), "TransactionCfmDate": DATE,
            "ReturnCode": "0000" if i < 3 else "9999", "TAAccountID": "98%010d" % i if i < 3 else "",
            "TASerialNO": "98%s%010d" % (DATE, i), "BusinessCode": "101", "DistributorCode": "001",
            "TransactionAccountID": "001000000%05d" % i, "IndividualOrInstitution": "1",
            "InvestorName": name, "CertificateType": cert_type, "CertificateNo": cert_no,
            "TransactionDate": DATE, "Summary": "开户成功" if i < 3 else "证件号码校验失败",
        })
    return rows


def transaction_applications():
    plan = [("022", "000001", None, "10000.00"), ("020", "000004", None, "50000.00"),
            ("024", "000002", "3000.50", None), ("036", "000001", "1000.00", None)]
    rows = []
    for i, (code, fund, vol, amount) in enumerate(plan, 1):
        rows.append({
            "AppSheetSerialNo": "001%s%06d" % (DATE, 100 + i), "TransactionDate": DATE,
            "TransactionTime": "10%02d30" % i, "BusinessCode": code, "FundCode": fund,
            "DistributorCode": "001", "BranchCode": "0101",
            "TransactionAccountID": "001000000%05d" % (1 + i % 2), "TAAccountID": "98%010d" % (1 + i % 2),
            "ApplicationVol": vol, "ApplicationAmount": amount, "CurrencyType": "156",
            "LargeRedemptionFlag": "1" if code == "024" else "", "ShareClass": "0", "DefDividendMethod": "1",
            "TargetFundCode": "000003" if code == "036" else "",
            "TargetDistributorCode": "001" if code == "036" else "", "Summary": "柜台申请",
        })
    return rows


def transaction_confirmation(i, code="122", fund=FUNDS[0], amount="10000.00"):
    nav = fund[3]
    charge = (Decimal(amount) * Decimal("0.0015")).quantize(Decimal("0.01"))
    vol = ((Decimal(amount) - charge) / nav).quantize(Decimal("0.01"))
    return {
        "AppSheetSerialNo": "001%s%06d" % (DATE, i), "TransactionCfmDate": "20240103", "CurrencyType": "156",
        "ConfirmedVol": vol, "ConfirmedAmount": amount, "FundCode": fund[0], "LargeRedemptionFlag": "",
        "TransactionDate": DATE, "TransactionTime": "103000", "ReturnCode": "0000",
        "TransactionAccountID": "001000000%05d" % (i % 99999), "TAAccountID": "98%010d" % i,
        "TASerialNO": "98%s%010d" % ("20240103", i), "BusinessCode": code, "DistributorCode": "001",
        "BranchCode": "0101", "ApplicationVol": None, "ApplicationAmount": amount, "Charge": charge,
        "AgencyFee": "0", "NAV": nav, "DefDividendMethod": "1", "ShareClass": "0", "DetailFlag": "1",
        "DownloadDate": "20240103", "DiscountRateOfCommission": "0.4000", "Summary": "交易确认",
    }


def transaction_confirmations():
    rows = [transaction_confirmation(101, "122", FUNDS[0], "10000.00"),
            transaction_confirmation(102, "120", FUNDS[3], "50000.00")]
    redeem = transaction_confirmation(103, "124", FUNDS[1], "3154.88")
    redeem.update({"ApplicationVol": "3000.50", "ApplicationAmount": None, "LargeRedemptionFlag": "1",
                   "Summary": "赎回确认"})
    failed = transaction_confirmation(104, "122", FUNDS[2], "200.00")
    failed.update({"ReturnCode": "9999", "ConfirmedVol": None, "ConfirmedAmount": None, "Charge": None,
                   "ErrorDetail": "申请金额低于最低限额", "Summary": "确认失败"})
    # Blank confirmed values on a successful purchase break the required-field rule.
    missing = transaction_confirmation(105, "122", FUNDS[0], "8000.00")
    missing.update({"ConfirmedVol": "", "Summary": "缺少确认份数"})
    return rows + [redeem, failed, missing]


def share_balances():
    rows = []
    for i, fund in enumerate(FUNDS[:3], 1):
        total = Decimal("10000.00") * i + Decimal("0.55")
        frozen = Decimal("100.00") if i == 2 else Decimal("0")
        rows.append({
            "TAAccountID": "98%010d" % i, "TransactionAccountID": "001000000%05d" % i, "FundCode": fund[0],
            "DistributorCode": "001", "BranchCode": "0101", "TransactionCfmDate": DATE,
            "TotalVolOfDistributorInTA": total, "AvailableVol": total - frozen, "TotalFrozenVol": frozen,
            "ShareClass": "0", "DefDividendMethod": "0",
            "UndistributeMonetaryIncome": "12.34" if fund[0] == "000003" else "0",
            "UndistributeMonetaryIncomeFlag": "0",
        })
    return rows


def fund_quotes():
    rows = []
    for code, name, ftype, nav, acc in FUNDS:
        rows.append({
            "FundCode": code, "FundName": name, "TotalFundVol": "123456789.12", "FundStatus": "0",
            "NAV": nav, "UpdateDate": DATE, "NetValueType": "0", "AccumulativeNAV": acc,
            "ConvertStatus": "0", "PeriodicStatus": "0", "TransferAgencyStatus": "0",
            "FundSize": "152415787.66", "CurrencyType": "156", "AnnouncFlag": "0", "DefDividendMethod": "0",
            "InstAppSubsAmnt": "1000.00", "IndiAppSubsAmnt": "10.00", "FundManagerCode": "098",
            "FundType": ftype, "Summary": "",
        })
    rows[3]["FundStatus"] = "5"
    rows[3]["Summary"] = "暂停大额申购"
    return rows


# ------------------------------------------------------------- the samples

def write_ofd_samples(out_dir, config_dir):
    def layout(section):
        return ofd_layout(config_dir, "22", section)

    written = []

    def ofd(name, sender, receiver, ftype, section, records, date=DATE, names=None):
        path = os.path.join(out_dir, name)
        write_ofd(path, "22", sender, receiver, date, ftype, layout(section), records, names)
        written.append(name)

    ofd("OFD_001_98_20240102_01.TXT", "001", "98", "01", "01", account_applications())
    ofd("OFD_98_001_20240102_02.TXT", "98", "001", "02", "02", account_confirmations())
    ofd("OFD_001_98_20240102_03.TXT", "001", "98", "03", "03", transaction_applications())
    ofd("OFD_98_001_20240102_04.TXT", "98", "001", "04", "04", transaction_confirmations())
    ofd("OFD_98_001_20240102_05.TXT", "98", "001", "05", "05", share_balances())
    ofd("OFD_98_001_20240102_07.TXT", "98", "001", "07", "07", fund_quotes())
    # An OFD-like file (named by the patterns of OFD_Like.ini) with the NAV layout.
    ofd("LCD_301_002_20240102_07.TXT", "301", "002", "07", "07", fund_quotes())

    # Broken: the address of the second record holds a stray line break (CR LF),
    # so that record is split over two lines; the program offers to join it.
    fields = layout("01")
    records = [encode_record(fields, r, OFD_CODEC) for r in account_applications()]
    offset = sum(f.length for f in fields[:11])  # start of Address (field 12)
    address = next(f for f in fields if f.name == "Address")
    text = "上海市浦东新区\r\n世纪大道100号"
    value = text.encode(OFD_CODEC)
    value += b" " * (address.length - len(value))
    records[1] = records[1][:offset] + value + records[1][offset + address.length:]
    ofd("OFD_001_98_20240103_01.TXT", "001", "98", "01", "01", records, date="20240103")

    # Broken: 12 fields where the account confirmation layout has 14, so no
    # layout fits and the reasons table explains why.
    fields02 = layout("02")[:12]
    short = [encode_record(fields02, r, OFD_CODEC) for r in account_confirmations()]
    path = os.path.join(out_dir, "OFD_98_001_20240103_02.TXT")
    write_ofd(path, "22", "98", "001", "20240103", "02", fields02, short)
    written.append(os.path.basename(path))

    # Refused by the agency rule: share balances are limited to registrars 98 and 99.
    ofd("OFD_97_001_20240103_05.TXT", "97", "001", "05", "05", share_balances(), date="20240103")

    # The index file of the 2 January delivery.
    index_lines = ["OFDCFIDX", "22", "98", "001", DATE, "%03d" % 4,
                   "OFD_98_001_20240102_02.TXT", "OFD_98_001_20240102_04.TXT",
                   "OFD_98_001_20240102_05.TXT", "OFD_98_001_20240102_07.TXT", "OFDCFEND"]
    with open(os.path.join(out_dir, "OFI_98_001_20240102.TXT"), "wb") as out:
        out.write(CRLF.join(line.encode(OFD_CODEC) for line in index_lines) + CRLF)
    written.append("OFI_98_001_20240102.TXT")
    return written


def write_csv_samples(out_dir):
    # NAV_*.CSV: GB18030, title row 1, comma separated, quotes around a name with a comma.
    lines = ["基金代码,基金名称,净值日期,单位净值,累计净值,基金规模(元),基金状态"]
    for code, name, _ftype, nav, acc in FUNDS:
        lines.append("%s,%s,%s,%s,%s,%s,%s" % (code, name, DATE, nav, acc, "152415787.66", "0"))
    lines.append('000005,"样例双利债券A,C份额",%s,1.0203,1.2101,98765432.10,6' % DATE)
    with open(os.path.join(out_dir, "NAV_20240102.csv"), "wb") as out:
        out.write(CRLF.join(line.encode("gb18030") for line in lines) + CRLF)

    # TRADECFM_*.TXT: UTF-8, "|" separated with a "|" at the end of every data row,
    # version on line 1 and an END line.
    lines = ["TRADECFM V1.0"]
    lines.append("001%s000101|20240103|000001|122|8085.67|10000.00|15.00|0000|" % DATE)
    lines.append("001%s000102|20240103|000004|120|50552.61|50000.00|75.00|0000|" % DATE)
    lines.append("001%s000103|20240103|000002|124|3000.50|3154.88|4.73|0000|" % DATE)
    lines.append("001%s000104|20240103|000003|122|||0.00|9999|" % DATE)
    lines.append("END")
    with open(os.path.join(out_dir, "TRADECFM_20240102.TXT"), "wb") as out:
        out.write(CRLF.join(line.encode("utf-8") for line in lines) + CRLF)
    return ["NAV_20240102.csv", "TRADECFM_20240102.TXT"]


def write_fixed_sample(out_dir, config_dir):
    groups = read_ini(os.path.join(config_dir, "FIXED_bank.ini"))
    group = groups["BANKSHARE_*.TXT|V1.0"]
    counts = [int(c) for c in group["fieldcount"].split("|") if c]
    fields = fixed_fields(group, max(counts))
    codec = group.get("encoding", "GB18030").lower()
    rows = [
        {"ProdCode": "LC2024001", "CustAcct": "6222000000000001", "CustName": "张三",
         "ShareVol": "100000.00", "ShareDate": DATE, "FrozenFlag": "0"},
        {"ProdCode": "LC2024001", "CustAcct": "6222000000000002", "CustName": "李四",
         "ShareVol": "250000.50", "ShareDate": DATE, "FrozenFlag": "1", "Memo": "司法冻结"},
        {"ProdCode": "LC2024002", "CustAcct": "6222000000000003", "CustName": "样例科技有限公司",
         "ShareVol": "5000000.00", "ShareDate": DATE, "FrozenFlag": "0"},
        {"ProdCode": "LC2024002", "CustAcct": "6222000000000004", "CustName": "王五",
         "ShareVol": "30000.00", "ShareDate": DATE, "FrozenFlag": "2", "Memo": "部分质押"},
    ]
    lines = [group["version"].encode(codec), ("%08d" % len(rows)).encode(codec)]
    for row in rows:
        # Records without a memo end after field 6; the layout allows both lengths.
        used = fields if "Memo" in row else fields[:min(counts)]
        lines.append(encode_record(used, row, codec))
    lines.append(group["lastrowcheck"].encode(codec))
    with open(os.path.join(out_dir, "BANKSHARE_20240102.TXT"), "wb") as out:
        out.write(CRLF.join(lines) + CRLF)
    return ["BANKSHARE_20240102.TXT"]


def write_dbf_sample(out_dir):
    try:
        import dbf
    except ImportError:
        print("python3-dbf is not installed: DBF sample skipped", file=sys.stderr)
        return []
    path = os.path.join(out_dir, "QUOTE20240102.DBF")
    if os.path.exists(path):
        os.remove(path)
    fields = ("ZQDM C(6); ZQJC C(16); ZQLB C(2); ZRSP N(11,3); JRKP N(11,3); ZJCJ N(11,3); "
            "CJSL N(15,0); CJJE N(18,2); JYRQ D")
    table = dbf.Table(path, fields, codepage="cp936", dbf_type="db3")
    table.open(dbf.READ_WRITE)
    import datetime
    day = datetime.date(2024, 1, 2)
    rows = [
        ("600001", "样例银行", "A0", 10.250, 10.300, 10.410, 12345600, 128512345.60, day),
        ("600002", "示范科技", "A0", 35.100, 35.000, 36.020, 2345000, 84467900.00, day),
        ("900001", "样例B股", "B0", 0.512, 0.515, 0.520, 100000, 52000.00, day),
        ("510001", "样例ETF", "J0", 3.456, 3.460, 3.471, 98765400, 342814623.40, day),
        ("019001", "样例国债", "Z0", 100.120, 100.100, 100.150, 5000, 500750.00, day),
    ]
    for row in rows:
        table.append(row)
    # One record marked deleted, for the record filters.
    with table[2] as record:
        dbf.delete(record)
    table.close()
    # A fixed last-update date keeps the sample the same on every run, and
    # language driver 0x7A marks the text as Chinese simplified (GBK/GB18030).
    with open(path, "r+b") as handle:
        handle.seek(1)
        handle.write(bytes([day.year - 1900, day.month, day.day]))
        handle.seek(29)
        handle.write(bytes([0x7A]))
    return ["QUOTE20240102.DBF"]


def write_samples(out_dir, config_dir):
    os.makedirs(out_dir, exist_ok=True)
    written = write_ofd_samples(out_dir, config_dir)
    written += write_csv_samples(out_dir)
    written += write_fixed_sample(out_dir, config_dir)
    written += write_dbf_sample(out_dir)
    for name in written:
        print(os.path.join(out_dir, name))


# ---------------------------------------------------- generator templates
# The test-file generator copies every file of a template set, replacing the
# placeholders "sendcode" (the registrar, TA), "recvcode" (the distributor) and
# "transferdate" in file names and contents. Requests go from the distributor to
# the registrar, confirmations and information the other way. The dates of the
# records become "transferdate" too: a record line of a template is then 4 bytes
# longer than its layout, and exactly as long once the date is put in.

TEMPLATE_DATES = (b"20240102", b"20240103")


def _dated(data):
    # The dates are ASCII digits, which are never part of a two-byte GB18030
    # character, and no eight of them in a row belong to four-byte ones.
    for date in TEMPLATE_DATES:
        data = data.replace(date, b"transferdate")
    return data


def write_template_set(folder, prefix, index_prefix, sender, receiver, files, config_dir):
    os.makedirs(folder, exist_ok=True)
    names = []
    for ftype, records in files:
        fields = ofd_layout(config_dir, "22", ftype)
        name = "%s_%s_%s_transferdate_%s.TXT" % (prefix, sender, receiver, ftype)
        header = ofd_header("22", sender, receiver, "transferdate", ftype, [f.name for f in fields], len(records))
        body = b"".join(_dated(encode_record(fields, r, OFD_CODEC)) + CRLF for r in records)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(header + body + b"OFDCFEND" + CRLF)
        names.append(name)
    index_lines = ["OFDCFIDX", "22", sender, receiver, "transferdate", "%03d" % len(names)] + names + ["OFDCFEND"]
    index_name = "%s_%s_%s_transferdate.TXT" % (index_prefix, sender, receiver)
    with open(os.path.join(folder, index_name), "wb") as out:
        out.write(CRLF.join(line.encode(OFD_CODEC) for line in index_lines) + CRLF)
    return [os.path.join(folder, n) for n in names + [index_name]]


def write_templates(template_dir, config_dir):
    # The confirmations without the record that breaks a required-field rule.
    confirmations = [r for r in transaction_confirmations() if r["Summary"] != "缺少确认份数"]
    sets = [
        ("request", "OFD_22_账户与交易申请", "OFD", "OFI", "recvcode", "sendcode",
         [("01", account_applications()), ("03", transaction_applications())]),
        ("info", "OFD_22_基金行情", "OFD", "OFI", "sendcode", "recvcode", [("07", fund_quotes())]),
        ("info", "类OFD_22_银行理财行情", "LCD", "LCI", "sendcode", "recvcode", [("07", fund_quotes())]),
        ("confirm", "OFD_22_账户与交易确认", "OFD", "OFI", "sendcode", "recvcode",
         [("02", account_confirmations()), ("04", confirmations), ("05", share_balances())]),
    ]
    written = []
    for klass, name, prefix, index_prefix, sender, receiver, files in sets:
        folder = os.path.join(template_dir, klass, name)
        written += write_template_set(folder, prefix, index_prefix, sender, receiver, files, config_dir)
    for path in written:
        print(path)


# ------------------------------------------------------------ big files
# Streamed in blocks of rows made from a few hundred templates, each written row
# given its own serial numbers, so that any size is quick to write.

BLOCK = 20000


def _patch(record, at, length, text):
    record[at:at + length] = text.encode("ascii")


def _offsets(fields):
    offsets = {}
    start = 0
    for f in fields:
        offsets[f.name] = (start, f.length)
        start += f.length
    return offsets


def _big_ofd_templates(section, fields):
    """Templates of one section and the fields that get a serial number."""
    templates = []
    if section == "04":
        codes = ["120", "122", "124", "122"]
        for i in range(400):
            fund = FUNDS[i % len(FUNDS)]
            amount = "%d.%02d" % (1000 + (i * 7919) % 900000, i % 100)
            row = transaction_confirmation(i + 1, codes[i % len(codes)], fund, amount)
            templates.append(encode_record(fields, row, OFD_CODEC))
        return templates, [("AppSheetSerialNo", "001%021d"), ("TASerialNO", "98%018d")]
    if section == "05":
        base = share_balances()
        for i in range(400):
            row = dict(base[i % len(base)])
            total = Decimal(1000 + (i * 7919) % 900000) + Decimal(i % 100) / 100
            frozen = Decimal(i % 7) * 10
            row.update({"TotalVolOfDistributorInTA": total, "AvailableVol": total - frozen,
                        "TotalFrozenVol": frozen, "FundCode": FUNDS[i % len(FUNDS)][0]})
            templates.append(encode_record(fields, row, OFD_CODEC))
        return templates, [("TAAccountID", "98%010d"), ("TransactionAccountID", "001%014d")]
    raise ValueError("no big-file templates for section %s (04 and 05 have them)" % section)


def _plant(record, offsets, name, text, codec):
    """Writes text into field `name` of a fixed-width record, padded with blanks."""
    at, length = offsets[name]
    data = text.encode(codec)
    if len(data) > length:
        raise ValueError("%r is longer than field %s (%d bytes)" % (text, name, length))
    record[at:at + length] = data.ljust(length, b" ")


def write_big_ofd(count, out_path, config_dir, section="04", duplicates=0, plants=None):
    """N records of one OFD layout, streamed in blocks. With duplicates K (2 or
    more), every K-th record is sent twice: record i with i % K == K - 1 takes the
    serial numbers of the record before it, so its key repeats that record's.
    plants: {record index: text} for the field Summary (04) or the first text
    field of the layout."""
    plants = plants or {}
    fields = ofd_layout(config_dir, "22", section)
    offsets = _offsets(fields)
    plant_field = "Summary" if "Summary" in offsets else next(f.name for f in fields if f.type == "C")
    templates, serials = _big_ofd_templates(section, fields)
    patches = [(offsets[name][0], offsets[name][1], pattern) for name, pattern in serials]
    sender, receiver = "98", "001"
    with open(out_path, "wb") as out:
        out.write(ofd_header("22", sender, receiver, "20240103", section, [f.name for f in fields], count))
        written = 0
        while written < count:
            chunk = []
            for i in range(written, min(count, written + BLOCK)):
                record = bytearray(templates[i % len(templates)])
                serial = i - 1 if duplicates >= 2 and i % duplicates == duplicates - 1 else i
                for at, length, pattern in patches:
                    _patch(record, at, length, pattern % serial)
                if i in plants:
                    _plant(record, offsets, plant_field, plants[i], OFD_CODEC)
                chunk.append(bytes(record))
            out.write(CRLF.join(chunk) + CRLF)
            written += len(chunk)
        out.write(b"OFDCFEND" + CRLF)
    print("%s: %d records of %d bytes" % (out_path, count, len(templates[0])))


def _write_rows(out, count, make_row):
    written = 0
    while written < count:
        rows = [make_row(i) for i in range(written, min(count, written + BLOCK))]
        out.write(CRLF.join(rows) + CRLF)
        written += len(rows)


def _csv_value(text):
    """A CSV value as written: quoted (quotes doubled) where it holds a comma or a quote."""
    if "," in text or '"' in text:
        return '"' + text.replace('"', '""') + '"'
    return text


def write_big_csv(count, out_path, plants=None):
    """N rows of the NAV_*.CSV layout: GB18030, comma separated, a quoted name with a comma.
    plants: {row index: text} for the fund name."""
    plants = plants or {}
    names = [name for _code, name, _t, _n, _a in FUNDS] + ['"样例双利债券A,C份额"']
    title = "基金代码,基金名称,净值日期,单位净值,累计净值,基金规模(元),基金状态".encode("gb18030")
    encoded = [n.encode("gb18030") for n in names]

    def row(i):
        nav = 10000 + (i * 7919) % 20000
        name = _csv_value(plants[i]).encode("gb18030") if i in plants else encoded[i % len(encoded)]
        return b"%06d,%s,%s,%d.%04d,%d.%04d,%d.%02d,%d" % (
            i % 1000000, name, DATE.encode(), nav // 10000, nav % 10000,
            nav // 8000, nav % 10000, 1000000 + (i * 104729) % 900000000, i % 100, i % 7)

    with open(out_path, "wb") as out:
        out.write(title + CRLF)
        _write_rows(out, count, row)
    print("%s: %d rows" % (out_path, count))


def write_big_fixed(count, out_path, config_dir, plants=None):
    """N records of the BANKSHARE_*.TXT layout, both record lengths mixed.
    plants: {record index: text} for the customer name."""
    plants = plants or {}
    groups = read_ini(os.path.join(config_dir, "FIXED_bank.ini"))
    group = groups["BANKSHARE_*.TXT|V1.0"]
    counts = [int(c) for c in group["fieldcount"].split("|") if c]
    fields = fixed_fields(group, max(counts))
    codec = group.get("encoding", "GB18030").lower()
    offsets = _offsets(fields)
    templates = []
    for i in range(400):
        row = {"ProdCode": "LC%07d" % (2024000 + i % 9), "CustAcct": "", "CustName": PEOPLE[i % 3][0],
               "ShareVol": "%d.%02d" % (1000 + (i * 7919) % 900000, i % 100), "ShareDate": DATE,
               "FrozenFlag": str(i % 3)}
        if i % 4 == 1:
            row["Memo"] = "司法冻结"
        used = fields if "Memo" in row else fields[:min(counts)]
        templates.append(encode_record(used, row, codec))
    at, length = offsets["CustAcct"]

    def record(i):
        r = bytearray(templates[i % len(templates)])
        _patch(r, at, length, "6222%016d" % i)
        if i in plants:
            _plant(r, offsets, "CustName", plants[i], codec)
        return bytes(r)

    with open(out_path, "wb") as out:
        out.write(group["version"].encode(codec) + CRLF + ("%08d" % count).encode(codec) + CRLF)
        _write_rows(out, count, record)
        out.write(group["lastrowcheck"].encode(codec) + CRLF)
    print("%s: %d records" % (out_path, count))


def write_big_dbf(count, out_path, maturity_date=False, plants=None):
    """N records of the QUOTE*.DBF layout, written as a plain dBASE III table;
    with maturity_date a second date field DQRQ follows, ten years of days in turn.
    plants: {record index: text} for the short name ZQJC."""
    plants = {i: t.encode("gb18030") for i, t in (plants or {}).items()}
    if any(len(t) > 16 for t in plants.values()):
        raise ValueError("a planted ZQJC is longer than 16 bytes")
    import datetime
    import struct
    fields = [("ZQDM", "C", 6, 0), ("ZQJC", "C", 16, 0), ("ZQLB", "C", 2, 0), ("ZRSP", "N", 11, 3),
              ("JRKP", "N", 11, 3), ("ZJCJ", "N", 11, 3), ("CJSL", "N", 15, 0), ("CJJE", "N", 18, 2),
              ("JYRQ", "D", 8, 0)]
    maturities = []
    if maturity_date:
        fields.append(("DQRQ", "D", 8, 0))
        first = datetime.date(2024, 1, 2)
        maturities = [(first + datetime.timedelta(days=d)).strftime("%Y%m%d").encode("ascii") for d in range(3653)]
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    names = [n.encode("gb18030") for n in ("样例银行", "示范科技", "样例B股", "样例ETF", "样例国债")]
    kinds = [b"A0", b"A0", b"B0", b"J0", b"Z0"]
    with open(out_path, "wb") as out:
        out.write(struct.pack("<BBBBIHH", 0x03, 124, 1, 2, count, header_length, record_length))
        out.write(bytes(17) + bytes([0x7A]) + bytes(2))  # language driver 0x7A: GBK/GB18030
        for name, ftype, length, decimals in fields:
            out.write(name.encode("ascii").ljust(11, b"\0") + ftype.encode("ascii") + bytes(4)
                      + bytes([length, decimals]) + bytes(14))
        out.write(b"\r")
        written = 0
        while written < count:
            chunk = []
            for i in range(written, min(count, written + BLOCK)):
                price = 1000 + (i * 7919) % 90000
                chunk.append(b" %06d%s%s%11s%11s%11s%15d%18s20240102%s" % (
                    i % 1000000, plants.get(i, names[i % 5]).ljust(16), kinds[i % 5],
                    b"%d.%03d" % (price // 1000, price % 1000), b"%d.%03d" % (price // 1000, (price + 5) % 1000),
                    b"%d.%03d" % ((price + 7) // 1000, (price + 7) % 1000), (i * 104729) % 99999999,
                    b"%d.%02d" % ((i * 7919) % 999999999, i % 100),
                    maturities[i % len(maturities)] if maturities else b""))
            out.write(b"".join(chunk))
            written += len(chunk)
        out.write(b"\x1a")
    print("%s: %d records of %d bytes" % (out_path, count, record_length))


def main(argv):
    parser = argparse.ArgumentParser(description="Writes Tavrello's sample data files.")
    parser.add_argument("--out", default=os.path.join(REPO, "samples"), help="folder of the small samples")
    parser.add_argument("--config", default=os.path.join(REPO, "config"), help="layout folder to read")
    parser.add_argument("--big-ofd", nargs=2, metavar=("N", "OUT"),
                        help="write an OFD file of N records to OUT (layout 04 unless --section)")
    parser.add_argument("--section", default="04", help="OFD layout section of --big-ofd (04 or 05)")
    parser.add_argument("--duplicates", type=int, default=0, metavar="K",
                        help="--big-ofd: every K-th record repeats the serial numbers (the key) of the one before")
    parser.add_argument("--big-csv", nargs=2, metavar=("N", "OUT"), help="write N rows of NAV_*.CSV to OUT")
    parser.add_argument("--big-fixed", nargs=2, metavar=("N", "OUT"), help="write N BANKSHARE records to OUT")
    parser.add_argument("--big-dbf", nargs=2, metavar=("N", "OUT"), help="write N QUOTE records to OUT")
    parser.add_argument("--maturity-date", action="store_true",
                        help="--big-dbf: a second date field (DQRQ) after the trade date")
    parser.add_argument("--plant", action="append", default=[], metavar="N=TEXT",
                        help="--big-*: record N (1-based) shows TEXT in its Summary (OFD), customer name (FIXED), "
                             "fund name (CSV, quoted where it holds a comma or a quote) or ZQJC (DBF); repeatable")
    parser.add_argument("--templates", nargs="?", const=os.path.join(REPO, "config", "template"), metavar="DIR",
                        help="write the generator's template sets into DIR (default config/template)")
    args = parser.parse_args(argv)
    if args.templates:
        write_templates(args.templates, args.config)
        return 0
    big = [(a, v) for a, v in (("ofd", args.big_ofd), ("csv", args.big_csv), ("fixed", args.big_fixed),
                               ("dbf", args.big_dbf)) if v]
    plants = {}
    for plant in args.plant:
        number, sep, text = plant.partition("=")
        if not sep or not number.isdigit() or int(number) < 1:
            parser.error("--plant takes N=TEXT with N a record number from 1")
        plants[int(number) - 1] = text
    for kind, (n, out_path) in big:
        count = int(n)
        if count < 0 or count > 99999999:
            parser.error("N must lie between 0 and 99999999")
        if kind == "ofd":
            write_big_ofd(count, out_path, args.config, args.section, args.duplicates, plants)
        elif kind == "csv":
            write_big_csv(count, out_path, plants)
        elif kind == "fixed":
            write_big_fixed(count, out_path, args.config, plants)
        else:
            write_big_dbf(count, out_path, args.maturity_date, plants)
    if not big:
        write_samples(args.out, args.config)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
