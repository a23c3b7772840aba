# Reference calendar parts for the date built-ins: Python's datetime. For a fixed and a seeded
# random set of second counts between 1970 and the end of the year 3000, prints one line per
# count: zone ("UTC" or the zone name), the count, then year, month, day, hour, minute,
# second, weekday (0 = Sunday), day of the year from 1, week, hour, minute and second of the
# year, days in the month, days in the year and the leap flag.
import calendar
import datetime
import random
import sys
from zoneinfo import ZoneInfo

LAST = 32535215999
FIXED = [0, 1, 59, 86399, 86400, 951782400, 951868799, 1709164800, 1710054000,
         1730610000, 4107456000, 4107542400, LAST - 86400, LAST]

rng = random.Random(115)
counts = FIXED + [rng.randint(0, LAST) for _ in range(300)]
zone = sys.argv[1]
for s in counts:
    if zone == "UTC":
        d = datetime.datetime.fromtimestamp(s, datetime.timezone.utc)
    else:
        d = datetime.datetime.fromtimestamp(s, ZoneInfo(zone))
    doy = d.timetuple().tm_yday
    # The year's seconds count calendar days, not elapsed time across a clock change.
    seconds = (doy - 1) * 86400 + d.hour * 3600 + d.minute * 60 + d.second
    leap = calendar.isleap(d.year)
    print(zone, s, d.year, d.month, d.day, d.hour, d.minute, d.second, (d.weekday() + 1) % 7,
          doy, doy // 7, seconds // 3600, seconds // 60, seconds,
          calendar.monthrange(d.year, d.month)[1], 366 if leap else 365, int(leap))
