SELECT 1 + 2 || 3, a || b * c - d, 'x' || NULL, -a || (b || c) "Mixed", CASE WHEN a || b = 'ab' THEN c || d END e
  FROM T WHERE name || '%' LIKE :p
