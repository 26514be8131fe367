-- Inventory schema and reports
/* Block comments may span
   several lines; the lexer folds them. */
CREATE TABLE warehouse (
    id          INTEGER PRIMARY KEY,
    code        VARCHAR(16) NOT NULL UNIQUE,
    "Display Name" NVARCHAR(200),
    capacity    DECIMAL(12, 2) DEFAULT 0.0,
    opened      DATE,
    flags       BIT DEFAULT 0x1F
);

CREATE INDEX ix_warehouse_code ON warehouse (code);

CREATE TABLE item (
    id        BIGSERIAL PRIMARY KEY,
    sku       TEXT NOT NULL,
    weight_kg REAL CHECK (weight_kg >= 0),
    price     NUMERIC(10, 2),
    created   TIMESTAMPTZ DEFAULT now()
);

INSERT INTO warehouse (id, code, "Display Name", capacity, opened)
VALUES (1, 'NORTH', 'North''s depot', 1.5e4, DATE '2021-03-01'),
       (2, 'SOUTH', E'South\tdepot', .75E+3, NULL),
       (3, 'EAST', N'East depot', 12000, '2022-11-30');

-- Strings keep doubled quotes and may cross lines:
UPDATE item
   SET sku = 'multi
line sku'
 WHERE id = 42;

SELECT w.code,
       COUNT(*)                      AS items,
       SUM(i.price * 1.2)            AS gross,
       COALESCE(MAX(i.weight_kg), 0) AS heaviest,
       CASE WHEN SUM(i.price) > 1000 THEN 'big'
            WHEN SUM(i.price) > 100  THEN 'medium'
            ELSE 'small'
       END                           AS size_class
  FROM warehouse AS w
  LEFT JOIN stock s ON s.warehouse_id = w.id
  LEFT JOIN item  i ON i.id = s.item_id
 WHERE w.opened BETWEEN '2020-01-01' AND CURRENT_DATE
   AND w.code NOT LIKE 'TMP%'
   AND i.price <> 0
 GROUP BY w.code
HAVING COUNT(*) >= 10
 ORDER BY gross DESC NULLS LAST
 LIMIT 20 OFFSET 0;

WITH RECURSIVE chain(n, total) AS (
    SELECT 1, 1
    UNION ALL
    SELECT n + 1, total * (n + 1) FROM chain WHERE n < 10
)
SELECT n, total, ROW_NUMBER() OVER (PARTITION BY n % 2 ORDER BY n) AS rn
  FROM chain;

-- PostgreSQL function with a dollar-quoted body
CREATE OR REPLACE FUNCTION restock(p_item BIGINT, p_qty INT)
RETURNS VOID
LANGUAGE plpgsql AS $body$
BEGIN
    IF p_qty <= 0 THEN
        RAISE EXCEPTION 'quantity must be positive: %', p_qty;
    END IF;
    UPDATE stock SET qty = qty + p_qty WHERE item_id = p_item;
END;
$body$;

DO $$ BEGIN PERFORM restock(7, 3); END $$;

-- SQL Server procedure
CREATE PROCEDURE dbo.ArchiveOrders
    @before DATETIME,
    @dryRun BIT = 1
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @moved INT = 0;
    BEGIN TRANSACTION;
        INSERT INTO [archive].[orders] SELECT * FROM orders WHERE placed < @before;
        SET @moved = @@ROWCOUNT;
        IF @dryRun = 1
            ROLLBACK;
        ELSE
            COMMIT;
    SELECT @moved AS moved, `legacy_name` AS note;
END;

-- Oracle PL/SQL block with loops
DECLARE
    v_total NUMBER := 0;
BEGIN
    FOR r IN (SELECT price FROM item) LOOP
        v_total := v_total + r.price;
    END LOOP;
    DBMS_OUTPUT.PUT_LINE('total=' || v_total);
END;

DELETE FROM item WHERE sku IS NULL OR TRIM(sku) = '';
DROP VIEW IF EXISTS v_stock CASCADE;
CREATE VIEW v_stock AS SELECT item_id, SUM(qty) AS qty FROM stock GROUP BY item_id;
GRANT SELECT ON v_stock TO reporting;
/* an unclosed comment runs to the end of the text
